// Native objects outside the frame's own view that the controls use: the
// tooltip window, the in-place text field, pop-up menus. They are the
// headless objects of the platform layer, presented by the host.
#pragma once

#include <cstddef>

namespace QPXGUI {

class CView;
class CTextEdit;
class COptionMenu;
class CFrame;

// The frame's tooltip window shows text below the view.
void nsViewSetTooltip(CView* view, const char* text);
// Fades it out (10 ms steps) or drops it at once.
void nsViewRemoveTooltip(CView* view, bool immediately);

// A native text field over the text edit (not yet shown to the user).
void* addNSTextField(CFrame* frame, CTextEdit* textEdit);
// Shows the field: the user (the presenter) starts typing.
void openNSTextField(void* field);
void moveNSTextField(void* field, CTextEdit* textEdit);
void removeNSTextField(void* field);
bool getNSTextFieldText(void* field, char* buffer, size_t capacity);

// Pops the option menu up over its control; the chosen index in the chosen
// menu level (-1 and none when dismissed).
long showNSContextMenu(COptionMenu* menu, COptionMenu** chosenMenu);

} // namespace QPXGUI
