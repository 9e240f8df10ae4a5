// What the four editor libraries' plug-in objects share: the editor they
// created (forgotten when Qt deletes it with its window) and the forwarding
// of the IZQEffect calls to it. Each library's plug-in object adds its
// class ids, its type answer and which editor it creates.
#pragma once

#include "HmxEditor.h"

#include "IZQEffect.h"
#include "PresetClasses.h"

#include <QPointer>
#include <QSize>

// [main thread] all methods.
class HmxPluginBase : public QObject, public IZQEffect {
public:
    QWidget* create(QWidget* parent, quint16 check) override
    {
        if (check != kZQEffectCheck)
            return nullptr;
        mEditor = makeEditor(parent);
        return mEditor.data();
    }
    void setMemAPI(IZQMemAPI* api) override
    {
        if (mEditor)
            mEditor->setMemAPI(api);
    }
    void setCh(int ch) override
    {
        if (mEditor)
            mEditor->setCh(ch);
    }
    QSize size() override
    {
        if (!mEditor)
            return QSize(0, 0);
        const QRect g = mEditor->geometry();
        return QSize(g.right() - g.left() + 1, g.bottom() - g.top() + 1);
    }
    void setStereo(bool stereo) override
    {
        if (mEditor)
            mEditor->setStereo(stereo);
    }
    Ostrel::Qpx::IComponent* getQpxComponent() override { return mEditor ? mEditor->component() : nullptr; }
    QString stateRefusal() override { return mEditor ? mEditor->stateRefusal() : QString(); }
    void setFs(int fs) override
    {
        if (mEditor)
            mEditor->setFs(fs);
    }

    HmxEditor* editor() const { return mEditor.data(); }

protected:
    virtual HmxEditor* makeEditor(QWidget* parent) = 0;

    QPointer<HmxEditor> mEditor;
};

// A reverb library's plug-in object: one class id and one reverb type.
// [main thread] all methods.
class HmxReverbPluginBase : public HmxPluginBase, public IZQEffectAurelX {
public:
    HmxReverbPluginBase(const Ostrel::FUID& id, int type) : mUid(id), mType(type) {}
    const Ostrel::FUID& uid() override { return mUid; }
    void loadUids(std::vector<Ostrel::FUID>& uids) override
    {
        for (const Ostrel::FUID& id : Ostrel::loadablePresetClasses(mUid))
            uids.push_back(id);
    }
    int revType() override { return mType; }

private:
    Ostrel::FUID mUid;
    int mType;
};
