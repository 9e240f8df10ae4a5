// The editor wrapper of the Cairo pixel tests: bitmaps come from artwork the
// test generates (by resource name) or from a folder of files; the effect
// side is a test storage that keeps every value, and an optional meter buffer.
#pragma once

#include "framework/gui/YEditorWrapper.h"
#include "framework/linux/draw/YCairoBitmapImp.h"
#include "framework/model/YEffect.h"
#include "framework/model/YParameterStorage.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

class YVuBuffer;

// Frames of w x h, one under the other, each a solid colour.
inline cairo_surface_t* Strip(int w, int h, const std::vector<YColor>& frames)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h * int(frames.size()));
    cairo_t* cr = cairo_create(s);
    for (size_t i = 0; i < frames.size(); ++i) {
        const YColor& c = frames[i];
        cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
        cairo_rectangle(cr, 0, double(h) * double(i), w, h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return s;
}

// A private folder of artwork for one test; the files it made or named, and
// the folder, go with it.
struct ArtFolder {
    std::string path;
    std::vector<std::string> names;

    explicit ArtFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~ArtFolder()
    {
        for (const std::string& name : names)
            std::remove(File(name).c_str());
        if (!path.empty())
            rmdir(path.c_str());
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    // A file the test writes itself, removed with the folder.
    std::string Own(const std::string& name)
    {
        names.push_back(name);
        return File(name);
    }
    // A w x h PNG of one colour.
    void AddSolid(const std::string& name, int w, int h, const YColor& c)
    {
        cairo_surface_t* s = Strip(w, h, {c});
        cairo_surface_write_to_png(s, Own(name).c_str());
        cairo_surface_destroy(s);
    }
};

struct CairoTestWrapper : YEditorWrapper {
    std::map<std::string, cairo_surface_t*> art;  // owned
    std::string folder;                           // for names the artwork lacks
    YParameterStorageBase* storage = nullptr;
    YVuBuffer* vu = nullptr;
    void* nsView = nullptr;

    ~CairoTestWrapper() override
    {
        for (auto& a : art)
            cairo_surface_destroy(a.second);
    }
    bool QRP_SetEffectProperty(long, const void*) override { return false; }
    bool QRP_GetEffectProperty(long id, void* data) override
    {
        if (id == kQRP_EffectProperty_ParameterStorage && storage) {
            *static_cast<YParameterStorageBase**>(data) = storage;
            return true;
        }
        if (id == kQRP_EffectProperty_VuBuffer && vu) {
            *static_cast<YVuBuffer**>(data) = vu;
            return true;
        }
        return false;
    }
    void QRP_SetEffectParameter(long i, float v) override { storage->SetNormalizedValue(i, v); }
    void QRP_NotifyParameterChange(long) override {}
    void QRP_SetSize(long, long) override {}
    void QRP_DoIdleStuff() override {}
    YBitmapImp* QRP_CreateBitmapImp(const char* name) override
    {
        auto it = art.find(name);
        if (it != art.end())
            return new YCairoBitmapImp(name, it->second);
        if (!folder.empty())
            return new YCairoBitmapImp(folder.c_str(), name);
        return new YCairoBitmapImp(name, static_cast<cairo_surface_t*>(nullptr));
    }
    YMatrixMenuImp* QRP_CreateMatrixMenuImp() override { return nullptr; }
    YTextEditImp* QRP_CreateTextEditImp() override { return nullptr; }
    void* QRP_GetNSView() override { return nsView; }
};
