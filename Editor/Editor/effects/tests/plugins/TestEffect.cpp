/*
 * Gives the test libraries an editor widget and a component that saves and restores one parameter
 * through the memory API. The root object makes the editor, the editor holds one reference to its
 * component, and the component reads and writes the parameter on its current channel. Calls go in
 * the order create, setMemAPI, setCh: before create the setters do nothing, and a new component
 * starts on channel 0.
 */
#include "TestEffect.h"

#include <QVariant>

#include <cstring>

using namespace Ostrel;

namespace zqtest_fx {

namespace {

const char kStateMagic[4] = {'Z', 'Q', 'T', 'S'};

}  // namespace

TestComponent::TestComponent(IZQMemAPI* api, uint16_t prmId) : api_(api), prmId_(prmId)
{
    if (api_)
        api_->AddRef();
}

TestComponent::~TestComponent()
{
    if (api_)
        api_->Release();
}

ResultCode TestComponent::queryInterface(const TUID iid, void** obj)
{
    if (queryInterfaceAs<Qpx::IComponent>(iid, obj, this) || queryInterfaceAs<IPluginBase>(iid, obj, this) ||
        queryInterfaceAs<FUnknown>(iid, obj, this))
        return resultOk;
    *obj = nullptr;
    return noInterface;
}

uint32 TestComponent::addRef() { return static_cast<uint32>(FUnknown::atomicAdd(refCount_, 1)); }

uint32 TestComponent::release()
{
    const int32 left = FUnknown::atomicAdd(refCount_, -1);
    // The count starts at 1 for the creator, and the destructor is private, so a component is
    // destroyed here and not by a plain delete elsewhere.
    if (left == 0)
        delete this;
    return static_cast<uint32>(left);
}

ResultCode TestComponent::getState(IBStream* state)
{
    uint32_t value = 0;
    if (!state || !api_ || api_->GetPrm(prmId_, channel_, &value, 0) != S_OK)
        return resultFalse;
    char bytes[8];
    std::memcpy(bytes, kStateMagic, 4);
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01 after the magic.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    int32 written = 0;
    return state->write(bytes, 8, &written) == resultOk && written == 8 ? resultOk : resultFalse;
}

ResultCode TestComponent::setState(IBStream* state)
{
    char bytes[8];
    int32 read = 0;
    // Everything is checked before SetPrm, so a short or foreign state leaves the parameter as it
    // was.
    if (!state || !api_ || state->read(bytes, 8, &read) != resultOk || read != 8 ||
        std::memcmp(bytes, kStateMagic, 4) != 0)
        return resultFalse;
    uint32_t value = 0;
    // Through unsigned char, since a signed char 0x80 would widen to 0xFFFFFF80 and set the higher
    // bytes.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
    return api_->SetPrm(prmId_, channel_, value, 0, 0, true) == S_OK ? resultOk : resultFalse;
}

TestEditor::TestEditor(QWidget* parent, const QSize& size) : QWidget(parent)
{
    setObjectName("ZQTestEditor");
    resize(size);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x30, 0x60, 0x90));
    setPalette(pal);
}

TestEditor::~TestEditor()
{
    if (component_)
        component_->release();
}

void TestEditor::setMemAPI(IZQMemAPI* api, uint16_t prmId)
{
    // Drops only the editor's reference: a caller that took its own keeps the old component alive.
    if (component_)
        component_->release();
    component_ = api ? new TestComponent(api, prmId) : nullptr;
    setProperty("memApi", api != nullptr);
}

TestEffect::TestEffect(const QSize& editorSize, uint16_t prmId, const FUID& monoId, const FUID& stereoId)
    : editorSize_(editorSize), prmId_(prmId), monoId_(monoId), stereoId_(stereoId)
{
    setProperty("creates", 0);
}

QWidget* TestEffect::create(QWidget* parent, quint16 check)
{
    if (check != kZQEffectCheck)
        return nullptr;
    // The QPointer turns null when the widget is deleted; a second create points the later calls
    // at the newer editor.
    editor_ = new TestEditor(parent, editorSize_);
    setProperty("creates", property("creates").toInt() + 1);
    return editor_;
}

void TestEffect::setMemAPI(IZQMemAPI* api)
{
    if (editor_)
        editor_->setMemAPI(api, prmId_);
}

void TestEffect::setCh(int ch)
{
    if (!editor_)
        return;
    editor_->setProperty("ch", ch);
    editor_->setProperty("setChCalls", editor_->property("setChCalls").toInt() + 1);
    if (TestComponent* component = editor_->component())
        component->setChannel(static_cast<uint16_t>(ch));
}

QSize TestEffect::size() { return editor_ ? editor_->size() : QSize(0, 0); }

void TestEffect::setStereo(bool stereo)
{
    if (editor_)
        editor_->setProperty("stereo", stereo);
}

Qpx::IComponent* TestEffect::getQpxComponent() { return editor_ ? editor_->component() : nullptr; }

const FUID& TestEffect::uid()
{
    // An unset property reads as false, so the mono id is given until setStereo(true).
    return editor_ && editor_->property("stereo").toBool() ? stereoId_ : monoId_;
}

void TestEffect::loadUids(std::vector<FUID>& uids)
{
    uids.push_back(monoId_);
    if (stereoId_ != monoId_)
        uids.push_back(stereoId_);
}

void TestEffect::setFs(int fs)
{
    if (editor_)
        editor_->setProperty("fs", fs);
}

}  // namespace zqtest_fx
