// Writes the image reader's seed corpus: the hand-built images of the
// reader tests (good and malformed) and the four images of a fresh memory.
//   memapi_image_make_corpus <folder>
#include "CsmdApi.h"
#include "CsmdFile.h"
#include "FileItemList.h"
#include "MalformedImages.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Fills an existing folder with one file per image: first the hand-built cases under their own
// names, then four images that CsmdFile writes from a fresh store. A file that cannot be opened
// does not stop the run; main collects the failures in ok and exits with 1 at the end, or with 2
// on a wrong argument count.
bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (const image_test::ImageCase& c : image_test::imageCases()) {
        // The &= does not short-circuit, so save still runs after an earlier failure.
        ok &= save(dir + "/" + c.name, c.image);
    }
    std::vector<uint8_t> mixer(smd_GetMixerSize());
    CsmdApi store(smd_GetMixerAdr(), mixer.data(), static_cast<uint32_t>(mixer.size()), 0);
    CsmdFile file(store.GetCore());
    const struct {
        const char* file;
        const char* name;
        const T_FILE_ITEM* list;
    } images[] = {
        {"fresh_current_scene", kDataNameCurrentScene, fileItemMemoryTbl_CurrentScene},
        {"fresh_all", kDataNameAll, fileItemMemoryTbl_AllData},
        {"fresh_morphing_table", kDataNameMorphingTable, morphfileItemMemoryTbl},
        {"fresh_custom_pane", kDataNameCurrentScene, fileItemMemoryTbl_CustomPane},
    };
    for (const auto& i : images) {
        uint32_t size = 0;
        // The size comes first because the writer fills a buffer that the caller has allocated.
        file.GetCnvFileDataSize(&size, 10100, i.list, 0xFFFF);
        std::vector<uint8_t> bytes(size, 0);
        ok &= file.GetCnvFileData(bytes.data(), size, i.name, 0, 10100, i.list, 0xFFFF) == 0;
        ok &= save(dir + "/" + i.file, bytes);
    }
    return ok ? 0 : 1;
}
