// The framework's pop-up menus and in-place text fields inside the plug-in's
// editor view: the Linux back-ends with presenters that hand the menu and the
// field to the window's presenter (ZQPresenter), which shows them for real in
// a host and answers from a queue in a test.
//
// Threads: host main thread only.
#pragma once

#include "framework/linux/widgets/YLinuxMatrixMenuImp.h"
#include "framework/linux/widgets/YLinuxTextEditImp.h"

#include "ZQPresenter.h"

#include <memory>

class YQpx3EditorViewWrapper;

// A matrix menu's entries as a native menu over the editor's view.
class YQpx3MenuPresenter : public YLinuxMenuPresenter {
public:
    explicit YQpx3MenuPresenter(YQpx3EditorViewWrapper* view) : mView(view) {}
    // -1 without an open view or when dismissed.
    long PopUpMenu(const std::vector<YLinuxMenuEntry>& entries, const YPoint& point, long itemsPerColumn) override;

private:
    YQpx3EditorViewWrapper* mView;  // not owned; outlives the editor's controls
};

struct YQpx3MenuHolder {
    std::unique_ptr<YQpx3MenuPresenter> menu;
};

class YQpx3MatrixMenuImp : private YQpx3MenuHolder, public YLinuxMatrixMenuImp {
public:
    explicit YQpx3MatrixMenuImp(YQpx3EditorViewWrapper* view);
};

// A native text field over the editor's view for one text edit. Return,
// Tab and Escape in the field end the entry; a key the field reports while
// it is being opened is kept until the view's next timer tick, since the
// text edit is not yet open then.
class YQpx3TextFieldPresenter : public YLinuxTextFieldPresenter, public NSTextFieldDelegate {
public:
    explicit YQpx3TextFieldPresenter(YQpx3EditorViewWrapper* view);
    ~YQpx3TextFieldPresenter() override;

    // The back-end the keys go to (set once it exists).
    void SetImp(YLinuxTextEditImp* imp) { mImp = imp; }

    bool OpenTextField(const YRect& rect, const char* text) override;
    std::string GetTextFieldText() override;
    void CloseTextField() override;
    bool doCommand(NSTextField* field, Command command) override;

    // [view's timer] Ends an entry whose key came during the opening.
    void RunPendingCommand();
    // Ends an open entry as Escape does (the view is closing).
    void CancelEntry();

private:
    void Commit(bool accept);

    YQpx3EditorViewWrapper* mView;  // not owned
    YLinuxTextEditImp* mImp = nullptr;  // not owned; owns this presenter
    std::unique_ptr<NSTextField> mField;
    bool mOpening = false;
    int mPending = 0;  // 0 none, 1 accept, 2 cancel
};

// Holds the presenter so that it is made before the back-end and goes after
// it (the back-end closes an open field when it goes).
struct YQpx3TextFieldHolder {
    std::unique_ptr<YQpx3TextFieldPresenter> field;
};

class YQpx3TextEditImp : private YQpx3TextFieldHolder, public YLinuxTextEditImp {
public:
    explicit YQpx3TextEditImp(YQpx3EditorViewWrapper* view);
};
