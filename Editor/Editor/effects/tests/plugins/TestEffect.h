// The common part of the small effect editor libraries the application's
// tests load from their fx folder. Each library's editor is a plain widget
// that records what the window asked of it in its properties ("memApi",
// "ch", "stereo", "fs", "setChCalls"); the root object counts its editors
// in "creates". Its component's state is the value of one parameter on the
// channel the editor is set to, so a preset moves that value.
#pragma once

#include "IZQEffect.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zqtest_fx {

class TestComponent : public Ostrel::Qpx::IComponent {
public:
    TestComponent(IZQMemAPI* api, uint16_t prmId);

    void setChannel(uint16_t channel) { channel_ = channel; }

    Ostrel::ResultCode queryInterface(const Ostrel::TUID iid, void** obj) override;
    Ostrel::uint32 addRef() override;
    Ostrel::uint32 release() override;
    Ostrel::ResultCode initialize(Ostrel::FUnknown*) override { return Ostrel::resultOk; }
    Ostrel::ResultCode terminate() override { return Ostrel::resultOk; }
    Ostrel::ResultCode getControllerClassId(Ostrel::TUID) override { return Ostrel::notImplemented; }
    Ostrel::ResultCode setIoMode(Ostrel::int32) override { return Ostrel::notImplemented; }
    Ostrel::int32 getBusCount(Ostrel::int32, Ostrel::int32) override { return 0; }
    Ostrel::ResultCode getBusInfo(Ostrel::int32, Ostrel::int32, Ostrel::int32, Ostrel::Qpx::BusInfo&) override
    {
        return Ostrel::resultFalse;
    }
    Ostrel::ResultCode getRoutingInfo(Ostrel::Qpx::RoutingInfo&, Ostrel::Qpx::RoutingInfo&) override
    {
        return Ostrel::notImplemented;
    }
    Ostrel::ResultCode activateBus(Ostrel::int32, Ostrel::int32, Ostrel::int32, bool) override
    {
        return Ostrel::resultFalse;
    }
    Ostrel::ResultCode setActive(bool) override { return Ostrel::resultOk; }
    // "ZQTS" and the parameter's value, little-endian.
    Ostrel::ResultCode setState(Ostrel::IBStream* state) override;
    Ostrel::ResultCode getState(Ostrel::IBStream* state) override;

private:
    virtual ~TestComponent();

    Ostrel::int32 refCount_ = 1;
    IZQMemAPI* api_;
    uint16_t prmId_;
    uint16_t channel_ = 0;
};

class TestEditor : public QWidget {
public:
    TestEditor(QWidget* parent, const QSize& size);
    ~TestEditor() override;

    void setMemAPI(IZQMemAPI* api, uint16_t prmId);
    TestComponent* component() const { return component_; }

private:
    TestComponent* component_ = nullptr;
};

// The IZQEffect part of a test library.
class TestEffect : public QObject, public IZQEffect {
public:
    // stereoId equal to monoId: a library of one class id.
    TestEffect(const QSize& editorSize, uint16_t prmId, const Ostrel::FUID& monoId, const Ostrel::FUID& stereoId);

    QWidget* create(QWidget* parent, quint16 check) override;
    void setMemAPI(IZQMemAPI* api) override;
    void setCh(int ch) override;
    QSize size() override;
    void setStereo(bool stereo) override;
    Ostrel::Qpx::IComponent* getQpxComponent() override;
    const Ostrel::FUID& uid() override;
    void loadUids(std::vector<Ostrel::FUID>& uids) override;
    void setFs(int fs) override;

private:
    QSize editorSize_;
    uint16_t prmId_;
    Ostrel::FUID monoId_;
    Ostrel::FUID stereoId_;
    QPointer<TestEditor> editor_;
};

}  // namespace zqtest_fx
