// The framework factory of a module: makes the build's effect, plug-in core,
// parameter storage and editor. One instance while any wrapper lives.
//
// Threads: host main thread only (the count is plain, as wrappers are made
// and destroyed there).
#pragma once

class YEffect;
class YEffectWrapper;
class YEditorWrapper;
class YGuiEditor;
class YPluginCore;
class YM7QParameterStorage;

class YQrpFactory {
public:
    YQrpFactory() = default;
    virtual ~YQrpFactory();

    virtual YEffect* CreateEffect(YEffectWrapper* wrapper) = 0;
    virtual YPluginCore* CreatePluginCore(YEffect* effect) = 0;
    // A new storage adopted by the effect (which then owns it).
    virtual YM7QParameterStorage* CreateParameterStorage(YEffect* effect, long kind) = 0;
    virtual YGuiEditor* CreateGuiEditor(YEditorWrapper* wrapper) = 0;

    // The factory with one reference for the caller; the first call makes it
    // with the build's createFactory (module/EffectBuild.h).
    static YQrpFactory* CreateFactory();
    long AddRef() { return ++refCount; }
    long Release();

    static YQrpFactory* sQrpFactory;

private:
    YQrpFactory(const YQrpFactory&) = delete;
    YQrpFactory& operator=(const YQrpFactory&) = delete;
    long refCount = 1;
};
