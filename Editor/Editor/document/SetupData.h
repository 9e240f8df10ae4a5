// The mixer application's document: binds the parameter memory, owns
// mute/solo, the two effect managers and the scene memory, and keeps the
// settings that live in the application rather than in the device (sample
// rate, strip layout, page shown, output mix, mouse modes, per-strip effect
// status). Every change of its own state is announced by a signal.
//
// Its constructors and destructor, which make and drop those services, are
// in shell/DocumentServices.cpp.
#pragma once

#include "AppConstants.h"
#include "MemAPI.h"
#include "ModelService.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

class EffectManager;
class MasterEffectManager;
class MuteSolo;
class SceneMemory;

// [main thread] all methods.
class SetupData : public QObject {
    Q_OBJECT
public:
    // How far binding the parameter memory went.
    enum BindState {
        BIND_OK = 0,
        BIND_NO_LIBRARY,        // no instance by the library's factory id
        BIND_NO_MEMAPI,         // the instance answers no IZQMemAPI
        BIND_NO_MODEL_SERVICE,  // IZQMemAPI answers no IModelService
    };

    // Binds the library registered with the plug-in service.
    explicit SetupData(QObject* parent);
    // Binds an instance the caller made (tests); the caller keeps its own
    // reference.
    SetupData(QObject* parent, IUnknown* instance);
    ~SetupData() override;

    SetupData(const SetupData&) = delete;
    SetupData& operator=(const SetupData&) = delete;

    // --- binding ---
    BindState bindState() const { return bindState_; }
    bool isBound() const { return bindState_ == BIND_OK; }
    // What the user is told when binding failed; empty when bound.
    QString bindErrorText() const;

    IZQMemAPI* memApi() const { return memApi_; }
    IModelService* modelService() const { return modelService_; }
    MuteSolo* muteSolo() const { return muteSolo_; }
    EffectManager* effectManager() const { return effectManager_; }
    MasterEffectManager* masterEffectManager() const { return masterEffectManager_; }
    SceneMemory* sceneMemory() const { return sceneMemory_; }
    const QString& versionText() const { return version_; }

    // --- layout ---
    int channelStripNums() const { return analogNum_ + digitalANum_ + digitalBNum_; }
    int calcChannelStripNums() const;
    void calcLayout();
    int analogStripNums() const { return analogNum_; }
    int digitalAStripNums() const { return digitalANum_; }
    int digitalBStripNums() const { return digitalBNum_; }
    unsigned int layoutKind() const { return layoutKind_; }
    int dispSize() const { return dispSize_; }

    int getDoDevazNumber(int position) const;
    static int prmChFromChNum(int strip);
    static int doDevazType(int strip);
    static bool isMicCh(int strip);
    static bool isValidP48V(int strip, int* group);
    bool isStereo(int strip) const;
    virtual QString GetChannelName(int strip, bool stereo) const;
    static QString getMixerChannelName(int strip);

    // --- device settings kept in the parameter memory ---
    int digitalMode() const;
    int digitalModeA() const { return (digitalMode() >> 1) & 1; }
    int digitalModeB() const { return digitalMode() & 1; }
    // `flag` travels in the element argument, which the item ignores.
    void setDigitalMode(int mode, bool flag);
    void setDigitalModeA(int a, bool flag);
    void setDigitalModeB(int b, bool flag);
    int outputLevelKnob() const;
    void setOutputLevelKnob(int mask, bool flag);
    // Sets bit `pair` (0..3) of the mask to on & 1; any other pair writes
    // nothing. Returns the mask.
    int setOutputLevelKnob(int pair, int on, bool flag);
    void setHpf(int frequency);
    // Copies one mix's settings to another (both 0..3).
    void CopyChannelParams(int fromMix, int toMix);

    // --- application state ---
    int samplingFrequency() const { return fs_; }
    void setSamplingFrequency(int fs);
    int viewType() const { return viewType_; }
    void setViewType(int type);
    int outputChannel() const { return outputMix_; }
    // Refuses anything but 0..3.
    void setOutputChannel(int mix);
    int knobMouseControl() const { return knobMode_; }
    int sliderMouseControl() const { return sliderMode_; }
    void setKnobMouseControl(int mode);
    void setSliderMouseControl(int mode);
    bool isBlindEnabled() const { return blind_; }
    void setBlindEnabled(bool blind);
    void setUpdateApp(bool updating) { updating_ = updating; }
    bool isUpdateApp() const { return updating_; }
    // Written by the main window while another program holds the device.
    void setPortLost(bool lost) { portLost_ = lost; }
    bool isPortLost() const { return portLost_; }

    // --- effect status, per strip 0..27 ---
    static int fxInsPosStatusChSize() { return kFxStatusSize; }
    static int chFxTypeStatusChSize() { return kFxStatusSize; }
    // 0 for a strip outside 0..27.
    int fxInsPosStatus(int strip) const;
    int chFxTypeStatus(int strip) const;
    // Store and emit fxInsPointChanged / chFxTypeChanged; strips outside
    // 0..27 are ignored.
    void setFxInsPosStatus(int strip, int point);
    void setChFxTypeStatus(int strip, int type);
    // New blocks of 28 low bytes (array new; the caller deletes them).
    unsigned char* getFxInsPosStatus() const;
    unsigned char* getChFxTypeStatus() const;
    void getFxInsPosStatus(QByteArray& out) const;
    void getChFxTypeStatus(QByteArray& out) const;
    // Every entry from data (or 0 with clear), each followed by its signal.
    void replaceFxInsPosStatus(const unsigned char* data, bool clear);
    void replaceChFxTypeStatus(const unsigned char* data, bool clear);

signals:
    void dispSizeChanged(int dispSize);
    void viewTypeChanged(int viewType);
    void samplingFrequencyChanged(int fs);
    void outputChannelChanged(int ch);
    void digitalLayoutChanged();
    void assignPrmCh();
    void knobMouseControlChanged(int type);
    void sliderMouseControlChanged(int type);
    void blindEnabled(bool enable);
    void fxInsPointChanged(int strip, int value);
    void chFxTypeChanged(int strip, int value);

private:
    static constexpr int kFxStatusSize = 28;

    void bind(IUnknown* instance);
    void CopyChannelParam(int base, int fromMix, int toMix);
    // GetPrm on channel 0 with 0 for a failed read.
    uint32_t readSystemPrm(uint16_t prmId) const;

    int knobMode_ = 0;
    int sliderMode_ = 0;
    int fs_ = 0;
    int analogNum_ = 8;
    int digitalANum_ = 8;
    int digitalBNum_ = 8;
    int dispSize_ = 0;
    int viewType_ = 0;
    int outputMix_ = 0;
    unsigned int layoutKind_ = 0;
    bool updating_ = false;
    SceneMemory* sceneMemory_ = nullptr;
    IZQMemAPI* memApi_ = nullptr;
    IModelService* modelService_ = nullptr;
    MuteSolo* muteSolo_ = nullptr;
    EffectManager* effectManager_ = nullptr;
    MasterEffectManager* masterEffectManager_ = nullptr;
    QString version_ = QStringLiteral(MIXDECK_VERSION);
    QVector<SMD_FX_INSERT_POINT_CATEGORY> fxInsPos_ =
        QVector<SMD_FX_INSERT_POINT_CATEGORY>(kFxStatusSize, SMD_FX_INSERT_PRE);
    QVector<SMD_FX_TYPE_CATEGORY> chFxType_ = QVector<SMD_FX_TYPE_CATEGORY>(kFxStatusSize, SMD_FX_TYPE_CHANNEL_STRIP);
    bool blind_ = false;
    bool portLost_ = false;
    BindState bindState_ = BIND_NO_LIBRARY;
};
