// A spot-data file's bytes as the collection reads them: written to a
// folder, collected, and its block handed to the effect's reader and to the
// parameter-memory conversion.
#include "ZQ_DoDevaz/FBLD.h"
#include "ZQ_DoDevaz/YChannel_StripEffect.h"

#include "module/ConvSmdData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class Source : public FBLD_CollectionImp {
public:
    explicit Source(const std::string& folder) : folder(folder) {}
    void Collection(FBLD_Data::DataList& list) override { FbldCollectionEngine(folder).Collection(list, 1); }

private:
    std::string folder;
};

char gFolder[] = "/tmp/dodevaz-spotfuzz-XXXXXX";

const std::string& folder()
{
    static const std::string path = [] {
        std::string made = ::mkdtemp(gFolder);
        std::atexit([] { ::rmdir(gFolder); });
        return made;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = folder() + "/fuzz.zbd";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    FBLD_Manager manager(nullptr);
    Source source(folder());
    manager.Collection(source);
    static YChannel_StripEffect effect(nullptr);
    if (FBLD_Data* node = manager.SearchData("fuzz")) {
        effect.LoadData2Table(node->GetDataBuffer(), node->GetDataSize());
        std::vector<T_SMD_PRMINFO> records(kConvSmd_RecordCount);
        ConvSmdData(node->GetName(), node->GetDataBuffer(), node->GetDataSize(), 7, records.data());
        unsigned char id[4];
        node->GetUniqueID(id);
    }
    // The direct reader too, for sizes the file system would not give.
    effect.LoadData2Table(data, size);
    ::unlink(file.c_str());
    return 0;
}
