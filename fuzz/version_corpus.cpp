// Writes the hand-made seeds of fuzz/corpus/version_data: version data of both layouts for
// every case the lookup tells apart, data with lying lengths, cut data and raw pieces.
//   version_corpus fuzz/corpus/version_data
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "inspect/test/version_test_data.h"

namespace {

using namespace talmod::testdata;
using talmod::VersionLayout;

struct Seed {
    std::string name;
    Bytes data;
};

template <size_t N>
Bytes Raw(const char (&s)[N]) {
    return Bytes(s, s + N - 1);
}

Table German() {
    return {"040704E4",
            {{"FileVersion", "2.2.0.2"},
             {"ProductName",
              "Pr\xFC"
              "fprodukt"},
             {"ProductVersion", "2.2"}}};
}

size_t BlockOffset(const Bytes& data, VersionLayout layout, const std::string& key) {
    std::string pattern;
    for (char c : key) {
        pattern += c;
        if (layout == VersionLayout::Wide) {
            pattern += '\0';
        }
    }
    pattern += '\0';
    size_t at = std::string(data.begin(), data.end()).find(pattern);
    return at == std::string::npos ? 0 : at - (layout == VersionLayout::Wide ? 6 : 4);
}

std::vector<Seed> Seeds() {
    std::vector<std::pair<std::string, Resource>> resources;
    Resource plain;
    plain.tables = {EnglishTable("1")};
    resources.push_back({"plain", plain});
    Resource mismatch = plain;
    mismatch.translation = {0x09, 0x04, 0xB0, 0x04};
    resources.push_back({"mismatch", mismatch});
    Resource notrans = plain;
    notrans.hasTranslation = false;
    resources.push_back({"notrans", notrans});
    Resource onebyte = plain;
    onebyte.translation = {0x09};
    resources.push_back({"onebyte", onebyte});
    Resource twotrans;
    twotrans.translation = {0x09, 0x04, 0xE4, 0x04, 0x07, 0x04, 0xE4, 0x04};
    twotrans.tables = {EnglishTable("3"), German()};
    resources.push_back({"twotrans", twotrans});
    Resource lower = plain;
    lower.translation = {0x09, 0x04, 0xB0, 0x04};
    lower.tables = {EnglishTable("4", "040904b0")};
    resources.push_back({"lowercase", lower});
    Resource fileversion = plain;
    fileversion.extraRootChildren.push_back(BinaryNode("FILEVERSION", {1, 0, 0, 0}));
    resources.push_back({"fileversion", fileversion});

    std::vector<Seed> seeds;
    for (VersionLayout layout : {VersionLayout::SingleByte, VersionLayout::Wide}) {
        const std::string tag = layout == VersionLayout::Wide ? "wide_" : "single_";
        for (auto [name, r] : resources) {
            seeds.push_back({tag + name + "_small", Serialize(ResourceTree(r), layout)});
            MakeFirstTableFindable(r);
            seeds.push_back({tag + name, Serialize(ResourceTree(r), layout)});
        }
        Resource two = twotrans;
        MakeFirstTableFindable(two);
        const Bytes full = Serialize(ResourceTree(two), layout);
        for (size_t cut : {size_t(3), size_t(5), size_t(40), full.size() / 2, full.size() - 3}) {
            seeds.push_back({tag + "cut_" + std::to_string(cut), Bytes(full.begin(), full.begin() + cut)});
        }
        struct Lie {
            const char* name;
            const char* block;
            size_t field;  // 0: the block's length, 2: its value's length
            size_t value;
        } lies[] = {
            {"zero_root", "VS_VERSION_INFO", 0, 0},      {"zero_table", "040904E4", 0, 0},
            {"long_root", "VS_VERSION_INFO", 0, 0xFFFF}, {"long_info", "StringFileInfo", 0, 0xFFFF},
            {"long_table", "040904E4", 0, 0xFFFF},       {"key_cut", "040904E4", 0, 10},
            {"long_value", "FileVersion", 2, 0xFFFF},    {"long_translation", "Translation", 2, 0xFFFF},
        };
        for (const Lie& lie : lies) {
            Bytes data = full;
            Put16(data, BlockOffset(data, layout, lie.block) + lie.field, lie.value);
            seeds.push_back({tag + lie.name, data});
        }
    }
    seeds.push_back({"pieces_first", Raw("KEY\0KEY\0")});
    seeds.push_back({"pieces_open_end", Raw("\0"
                                            "040904E4")});
    seeds.push_back({"pieces_fallback", Raw("x\0StringFileInfo\0\0\x10\x01\0\0"
                                            "040904E4\0rest")});
    seeds.push_back({"pieces_fallback_zero", Raw("x\0StringFileInfo\0\0\0\x01\0\0"
                                                 "040904E4\0")});
    seeds.push_back({"pieces_fallback_cut", Raw("x\0StringFileInfo\0\0\x10\x01\0\0"
                                                "0409")});
    seeds.push_back({"pieces_no_nul", Raw("xxStringFileInfo")});
    seeds.push_back({"one_nul", Raw("\0")});
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_corpus DIRECTORY\n");
        return 1;
    }
    for (const Seed& seed : Seeds()) {
        std::string path = std::string(argv[1]) + "/" + seed.name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(seed.data.data(), 1, seed.data.size(), f) != seed.data.size() ||
            std::fclose(f) != 0) {
            std::fprintf(stderr, "version_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
