// Editors with a main page and an about page, each a view with a full-size
// background picture, and a command hook for product editor properties.
// YOldHoverGuiEditor builds its pages on hover views and keeps one shared
// hover-text view over the main page.
//
// The pages exist while the editor is open: a product's Open() makes them
// (MakeBackground, MakeAboutBackground) before adding to them. Adding to a
// page that does not exist is refused: the control or view is answered
// unchanged, not added, and stays the caller's.
#pragma once

#include "framework/gui/YGuiEditor.h"

class YBitmapPicture;
class YHoverView;
class YMultiTextView;

// Product commands travel as editor properties from this id up.
enum : long { kQRP_EditorCommandBase = 10000 };

// [main thread] all methods.
class YOldGuiEditor : public YGuiEditor {
public:
    explicit YOldGuiEditor(YEditorWrapper* wrapper);
    ~YOldGuiEditor() override;

    void SetSize(long width, long height) override;
    void DoOpen(const YPoint& point) override;
    void DoClose() override;
    // Unhandled ids reach DoCommand(id - 10000); the answer stays the base's.
    bool SetEditorProperty(long id, const void* data) override;
    void DoUpdate(YCanvas* canvas, unsigned long time, const YRect& rect) override;
    bool AddVuMeter(YControl* meter) override;
    bool AddVuMeter(YView* view, YControl* meter) override;
    void AddCoordinate(const QRP_Coordinate& record, YControl* control) override;
    // A background record makes the main page and adds no control.
    YControl* CreateCoordinateBackground(const QRP_Coordinate& record) override;

    virtual void MakeBackground(const char* name);
    virtual void MakeAboutBackground(const char* name);
    virtual void SetBackground(const char* name);
    virtual void SetDisableBackground(const char* name);
    virtual void SetAboutBackground(const char* name);
    virtual void SetDisableAboutBackground(const char* name);
    virtual void ShowMain();
    virtual void ShowAbout();
    virtual YControl* AddEditorControl(YControl* control);
    virtual YView* AddEditorView(YView* view);
    // Gives the meter the channel as its tag.
    virtual YControl* AddVuMeter(YControl* meter, long channel);
    virtual YControl* AddAboutEditorControl(YControl* control);
    virtual YView* AddAboutEditorView(YView* view);
    virtual YControl* AddAboutVuMeter(YControl* meter, long channel);
    virtual void DoCommand(long command, const void* data);

    YView* GetMainView() const { return mMainView; }
    YBitmapPicture* GetMainBackground() const { return mMainBackground; }
    YView* GetAboutView() const { return mAboutView; }
    YBitmapPicture* GetAboutBackground() const { return mAboutBackground; }

protected:
    // Makes a page of the bitmap's size with the view the maker makes; the
    // background goes in with AddEditorControl (AddAboutEditorControl).
    void MakePage(const char* name, bool about, YView* (*makeView)(YGuiEditor*, const YRect&));
    void ReplaceBackground(const char* name, bool about, bool disabled);

private:
    YView* mMainView = nullptr;
    YBitmapPicture* mMainBackground = nullptr;
    YView* mAboutView = nullptr;
    YBitmapPicture* mAboutBackground = nullptr;
};

// [main thread] all methods.
class YOldHoverGuiEditor : public YOldGuiEditor {
public:
    explicit YOldHoverGuiEditor(YEditorWrapper* wrapper);
    ~YOldHoverGuiEditor() override;

    void DoOpen(const YPoint& point) override;
    void DoClose() override;
    bool AddVuMeter(YControl* meter) override;
    bool AddVuMeter(YView* view, YControl* meter) override;
    // Role 2 puts the control into the shared hover-text view.
    void AddCoordinate(const QRP_Coordinate& record, YControl* control) override;
    void MakeBackground(const char* name) override;
    void MakeAboutBackground(const char* name) override;
    // These add to the page's base layer.
    YControl* AddEditorControl(YControl* control) override;
    YView* AddEditorView(YView* view) override;
    YControl* AddVuMeter(YControl* meter, long channel) override;
    YControl* AddAboutEditorControl(YControl* control) override;
    YView* AddAboutEditorView(YView* view) override;
    YControl* AddAboutVuMeter(YControl* meter, long channel) override;

    virtual YControl* AddHoverControl(YControl* control);
    virtual YView* AddHoverView(YView* view);
    virtual YControl* AddAboutHoverControl(YControl* control);
    virtual YView* AddAboutHoverView(YView* view);

    YMultiTextView* GetHoverTextView() const { return mHoverTextView; }

private:
    static YView* BaseLayer(YView* page);
    static YView* HoverLayer(YView* page);

    YMultiTextView* mHoverTextView = nullptr;
};
