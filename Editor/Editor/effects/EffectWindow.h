// The top-level window that shows the editor of one DSP effect: the
// channel strip of the strip chosen in its channel box, or the reverb of
// the current reverb type. The editor comes from an effect editor library
// (a Qt plug-in of the application's "plugins/fx" folder); around it the
// window draws a tool bar with close, minimise and file-menu buttons, the
// channel box and the preset box. Created and closed by the effect
// managers; deletes itself when closed.
#pragma once

#include "MemAPITypes.h"
#include "MySettings.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>

class ComboBoxController;
class CustomComboBoxController;
class FxMemObserver;
class IZQEffect;
class IZQEffectAurelX;
class IZQEffectChFx;
class IZQMemAPI;
class SetupData;

// The reverb types, as parameter 105 (FxRevType) holds them.
enum MIXER_FX_TYPE_CATEGORY : int32_t {
    MIXER_FX_TYPE_HALL = 0,
    MIXER_FX_TYPE_ROOM = 1,
    MIXER_FX_TYPE_PLATE = 2,
};

namespace NS_EffectWindow {
inline constexpr const char* GROUP_FX = MixerSettingsPlace::kEffectGroup;
inline constexpr const char* SUBGROUP_AURELX = MixerSettingsPlace::kReverbSubgroup;
inline const QString SUBGROUP_FX = QString(MixerSettingsPlace::kStripSubgroup) + "%1";
inline const QString KEY_WORKING_FOLDER = QString(MixerSettingsPlace::kWorkingFolderKey) + "%1";
inline constexpr char STR_CH_FX_TITLE[] = "Focus Blend Ch.Strip";
inline constexpr char STR_AUREL_TITLE[] = "Aurel";
inline constexpr char CH_FX_ICON_IMAGE[] = ":/images/ch_fx_icon%1.png";
inline constexpr char AUREL_ICON_IMAGE[] = ":/images/aurel_icon.png";
inline constexpr char TOOLBAR_L_IMAGE[] = ":/images/fx_toolbar_l.png";
inline constexpr char TOOLBAR_R_IMAGE[] = ":/images/fx_toolbar_r.png";
inline constexpr char TOOLBAR_C_IMAGE[] = ":/images/fx_toolbar_c.png";
inline constexpr char CLOSE_IMAGE[] = ":/images/zq_btn_close.png";
inline constexpr char MINIMUM_IMAGE[] = ":/images/zq_btn_minimum.png";
inline constexpr char FILE_IMAGE[] = ":/images/zq_btn_file.png";
inline constexpr char PULLDOWN_IMAGE[] = ":/images/zq_btn_pulldown.png";
inline constexpr char SCROLL_UP_IMAGE[] = ":/images/zvm_nsw_scr_up_1.png";
inline constexpr char SCROLL_DOWN_IMAGE[] = ":/images/zvm_nsw_scr_dow_1.png";
inline constexpr char HANDLE_TOP_IMAGE[] = ":/images/zvm_skb_up.png";
inline constexpr char HANDLE_BOTTOM_IMAGE[] = ":/images/zvm_skb_dow.png";
inline constexpr char HANDLE_MIDDLE_IMAGE[] = ":/images/zvm_skb_mid.png";
inline constexpr char HANDLE_GAP_IMAGE[] = ":/images/zvm_skb_gap.png";
inline constexpr char CURSOR_IMAGE[] = ":/images/arrow_mac.png";
inline constexpr char PRESET_EXTENSION[] = ".qpxpreset";
inline constexpr char PRESET_FILTER[] = "Preset File (*.qpxpreset)";
// The smallest editor area; the frame adds the tool bar and the borders.
inline constexpr int MIN_EDITOR_WIDTH = 417;
inline constexpr int MIN_EDITOR_HEIGHT = 300;
inline constexpr int FRAME_WIDTH = 4;
inline constexpr int FRAME_HEIGHT = 36;
inline constexpr int EDITOR_TOP = 32;
}  // namespace NS_EffectWindow

// [main thread] all methods; its observer posts FxEvents from the memory's
// threads.
class EffectWindow : public QMainWindow {
    Q_OBJECT
public:
    enum EffectGroup {
        EFFECT_GROUP_CHANNEL = 0,  // libraries answering IZQEffectChFx
        EFFECT_GROUP_AUREL_X = 1,  // libraries answering IZQEffectAurelX
    };

    // reference: the main window's frame position and its size; a new
    // window opens below it unless the preferences place it.
    EffectWindow(SetupData* doc, IZQMemAPI* mem, EffectGroup group, SMD_FX_TYPE_CATEGORY fxType,
                 MIXER_FX_TYPE_CATEGORY revType, int ch, const QRect& reference);
    ~EffectWindow() override;

    EffectWindow(const EffectWindow&) = delete;
    EffectWindow& operator=(const EffectWindow&) = delete;

    // The rectangle the managers place windows by: the reference widget's
    // top-level window's frame position and size; null without one.
    static QRect referenceRect(const QWidget* reference);
    // Where the editor libraries lie for an application folder: beside
    // "Contents/MacOS" in the bundle's "plugins/fx", else in the folder's
    // "contents/plugins/fx".
    static QString fxFolder(const QString& applicationDir);
    // Asks a window to close through the event loop.
    static void postClose(EffectWindow* window);
    // The system's reverb preset folders of a reverb type, in search
    // order: "Audio/Presets/Ostrel/Aurel Hall" (Room, Plate) in every XDG
    // data folder ($XDG_DATA_DIRS, else /usr/local/share and /usr/share).
    static QStringList systemPresetFolders(int revType);
    // The DAW host's preset folders of the panes that host this effect: a
    // reverb type's, or both channel-strip widths' (a strip loads either).
    static QStringList hostPresetFolders(bool reverb, int revType);

    // Makes ch the channel edited (the reverb window: 0).
    void setCh(int ch);
    int currentChannel() const { return currentCh_; }
    // The reverb type for the reverb group, else the effect type.
    int effectType() const;
    EffectGroup group() const { return group_; }
    int revType() const { return revType_; }
    // The editor shown; null when no library matched.
    QWidget* currentEditor() const;
    int loadedEditorCount() const { return loaded_.size(); }
    QSize editorSize() const { return QSize(editorWidth_, editorHeight_); }
    ComboBoxController* chCombo() const { return chCombo_; }
    CustomComboBoxController* presetCombo() const { return presetCombo_; }

    // --- presets ---
    // The reverb's system presets, the box emptied first.
    void registAurelXPreset();
    // Adds the folder's presets that the editor accepts, each file once;
    // named "Name (source)" when a source is given.
    void registPreset(const QString& folder, bool clear, const QString& source = QString());
    // Reads the folders again (presets added or removed since), keeping the
    // entry selected.
    void refreshPresetCombo();
    // Selects the entry of path's file, adding it when missing.
    void updatePresetCombo(const QString& path);
    // Loads a preset into the editor's component; the user is told why not.
    bool loadPreset(const QString& path);
    QString getWorkingFolder();
    // Keeps the folder of path for the next file dialog.
    void setWorkingFolder(const QString& path);

signals:
    void closed(int ch, int state, int fxType = -1);
    void changedCh(int ch);

public slots:
    void clicked_closeButton();
    void clicked_minimizeButton();
    void clicked_menuButton();
    void fileOpen();
    void fileSave();
    void selected_chCombo(int index);
    void selected_presetCombo(int index);
    void slotDigitalLayoutChanged();
    void samplingFrequencyChanged(int fs = 44100);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    // One editor this window created.
    struct Fx {
        QWidget* widget = nullptr;        // a child of the window
        QObject* marker = nullptr;        // a child of the library's root object
        IZQEffect* effect = nullptr;
        IZQEffectChFx* chFx = nullptr;    // null for a reverb
        IZQEffectAurelX* aurelX = nullptr;  // null for a channel strip
    };

    void createControls();
    void place(const QRect& reference);
    void registerObserver(bool on);
    // Loads the first library of the fx folder that matches the window.
    // When none does, says which library is missing in a box.
    void loadPlugin(EffectGroup group);
    // The file name (without "lib" and ".so") of the library for a group's
    // type; empty for an unknown type.
    static QString libraryName(EffectGroup group, int type);
    void sayMissing(const QString& library, const QString& why);
    void resizeFrame(IZQEffect* effect, QWidget* widget);
    void changeRevType(int type);
    void updateChCombo();
    // Fills the preset box for the current editor; empties it without one.
    void fillPresetCombo();
    QString workingFolderKey() const;
    // The sample rate the editor gets when the device cannot tell.
    int documentRate() const;
    static QByteArray getPath(const QString& path);
    static QString presetFileOf(const class QMimeData* data);
    // A warning box over this window.
    void warn(const QString& text);

    bool closed_ = false;
    bool dragging_ = false;
    int dragX_ = 0;
    int dragY_ = 0;
    int currentCh_ = 0;
    QList<Fx*> loaded_;
    QSet<QString> saidMissing_;
    IZQMemAPI* mem_;
    FxMemObserver* observer_;
    Fx* current_ = nullptr;
    ComboBoxController* chCombo_ = nullptr;
    CustomComboBoxController* presetCombo_ = nullptr;
    MySettings settings_;
    QMap<int, QString> presetPerCh_;
    QPointer<SetupData> doc_;
    EffectGroup group_;
    SMD_FX_TYPE_CATEGORY fxType_;
    MIXER_FX_TYPE_CATEGORY revType_;
    QImage toolbarL_;
    QImage toolbarR_;
    QImage toolbarC_;
    int editorWidth_ = NS_EffectWindow::MIN_EDITOR_WIDTH;
    int editorHeight_ = NS_EffectWindow::MIN_EDITOR_HEIGHT;
};
