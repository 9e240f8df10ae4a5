// The root of the toolkit's shared objects and of the objects that receive
// messages. Messages are constant strings recognised by pointer, never by
// text, so a sender passes the constant itself.
#pragma once

#include <cstdint>

namespace QPXGUI {

// [main thread] all methods.
class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : nbReference(1) {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }

    virtual ~CBaseObject() {}
    // Drops one reference; the object deletes itself when the count was 1.
    virtual void forget()
    {
        if (nbReference-- == 1)
            delete this;
    }
    virtual void remember() { ++nbReference; }
    // 0: message not recognised, 1: handled.
    virtual int32_t notify(CBaseObject* /*sender*/, const char* /*message*/) { return 0; }

    int64_t getNbReference() const { return nbReference; }

private:
    int64_t nbReference = 1;
};

// The toolkit's messages (compared by pointer).
extern const char* kMsgNewFocusView;
extern const char* kMsgOldFocusView;
extern const char* kMsgLooseFocus;
extern const char* kMsgCheckIfViewContainer;

} // namespace QPXGUI
