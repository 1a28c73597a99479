#pragma once

// Hand-made version data in both layouts, for the native tests, the fake version API and the
// fuzz corpus.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inspect/version_data.h"

namespace talmod::testdata {

using Bytes = std::vector<uint8_t>;

// One block: a key, a text or binary value, children.
struct Node {
    std::string key;
    bool text = false;
    std::string textValue;  // Windows-1252; stored as UTF-16 in the 32-bit layout
    Bytes value;            // binary value
    std::vector<Node> children;
};

inline Node TextNode(std::string key, std::string value) {
    Node n;
    n.key = std::move(key);
    n.text = true;
    n.textValue = std::move(value);
    return n;
}

inline Node BinaryNode(std::string key, Bytes value) {
    Node n;
    n.key = std::move(key);
    n.value = std::move(value);
    return n;
}

inline Node BlockNode(std::string key, std::vector<Node> children) {
    Node n;
    n.key = std::move(key);
    n.children = std::move(children);
    return n;
}

inline void Put16(Bytes& out, size_t at, size_t v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

inline void Pad4(Bytes& out) {
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

// Windows-1252 to UTF-16 for the texts the tests use (ASCII and Latin-1 letters).
inline void PutWideText(Bytes& out, const std::string& text) {
    for (unsigned char c : text) {
        out.push_back(c);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(0);
}

// Appends node at the end of out, which must be 4-aligned; block lengths leave out the padding
// behind the block, as resource compilers write them.
inline void Serialize(const Node& node, VersionLayout layout, Bytes& out) {
    const bool wide = layout == VersionLayout::Wide;
    const size_t begin = out.size();
    out.resize(begin + (wide ? 6 : 4), 0);
    if (wide) {
        PutWideText(out, node.key);
    } else {
        out.insert(out.end(), node.key.begin(), node.key.end());
        out.push_back(0);
    }
    Pad4(out);
    size_t valueLength = 0;
    if (node.text) {
        if (wide) {
            PutWideText(out, node.textValue);
        } else {
            out.insert(out.end(), node.textValue.begin(), node.textValue.end());
            out.push_back(0);
        }
        valueLength = node.textValue.size() + 1;  // characters with the NUL
    } else {
        out.insert(out.end(), node.value.begin(), node.value.end());
        valueLength = node.value.size();
    }
    for (const Node& child : node.children) {
        Pad4(out);
        Serialize(child, layout, out);
    }
    Put16(out, begin, out.size() - begin);
    Put16(out, begin + 2, valueLength);
    if (wide) {
        // Text values and the blocks that hold texts carry type 1, binary values type 0.
        Put16(out, begin + 4, node.text || (node.value.empty() && !node.children.empty()) ? 1 : 0);
    }
}

inline Bytes Serialize(const Node& root, VersionLayout layout) {
    Bytes out;
    Serialize(root, layout, out);
    return out;
}

// A VS_FIXEDFILEINFO with its signature and a file version.
inline Bytes FixedFileInfo() {
    Bytes fixed(52, 0);
    const uint8_t signature[4] = {0xBD, 0x04, 0xEF, 0xFE};
    std::memcpy(fixed.data(), signature, 4);
    fixed[5] = 1;  // structure version 1.0
    return fixed;
}

struct Table {
    std::string key;
    std::vector<std::pair<std::string, std::string>> values;
};

// Built from an array: GCC 12 at -O3 warns (maybe-uninitialized) about the initializer list
// of a default member initializer.
inline Bytes EnglishTranslation() {
    static const uint8_t bytes[] = {0x09, 0x04, 0xE4, 0x04};
    return Bytes(bytes, bytes + sizeof bytes);
}

struct Resource {
    bool hasTranslation = true;
    Bytes translation = EnglishTranslation();
    std::vector<Table> tables;
    std::vector<Node> extraRootChildren;  // in front of StringFileInfo
};

inline Node ResourceTree(const Resource& r) {
    Node root = BinaryNode("VS_VERSION_INFO", FixedFileInfo());
    root.children = r.extraRootChildren;
    Node strings = BlockNode("StringFileInfo", {});
    for (const Table& t : r.tables) {
        Node table = BlockNode(t.key, {});
        for (const auto& [name, value] : t.values) {
            table.children.push_back(TextNode(name, value));
        }
        strings.children.push_back(table);
    }
    root.children.push_back(strings);
    if (r.hasTranslation) {
        root.children.push_back(BlockNode("VarFileInfo", {BinaryNode("Translation", r.translation)}));
    }
    return root;
}

inline Table EnglishTable(const std::string& tag, const std::string& key = "040904E4") {
    return {key,
            {{"CompanyName", "TALMOD tests"},
             {"FileVersion", tag + ".1.0.1"},
             {"ProductName", "Product " + tag},
             {"ProductVersion", tag + ".1"}}};
}

// The piece walk finds the first table's key only when neither byte of that table's length is
// zero (otherwise the fourth piece behind "StringFileInfo" is empty). This pads the first table
// with a comment until the single-byte layout gives it such a length; the 32-bit layout keeps
// the same tables.
inline void MakeFirstTableFindable(Resource& r) {
    Table& first = r.tables.front();
    first.values.push_back({"Comments", ""});
    for (size_t n = 0; n < 2000; ++n) {
        first.values.back().second.assign(n, 'c');
        Bytes data = Serialize(ResourceTree(r), VersionLayout::SingleByte);
        std::string bytes(data.begin(), data.end());
        size_t at = bytes.find("StringFileInfo");
        size_t table = (at + 15 + 3) & ~static_cast<size_t>(3);
        if (data[table] != 0 && data[table + 1] != 0) {
            return;
        }
    }
}

// A copy in a heap block of exactly the data's size, so that the sanitizer catches any read
// beyond the end (a vector may hold more than its size).
struct ExactCopy {
    explicit ExactCopy(const Bytes& data) : size(data.size()), bytes(new uint8_t[data.size()]) {
        if (size) {
            std::memcpy(bytes.get(), data.data(), size);
        }
    }
    ExactCopy(const uint8_t* data, size_t n) : size(n), bytes(new uint8_t[n]) {
        if (n) {
            std::memcpy(bytes.get(), data, n);
        }
    }
    uint8_t* data() { return bytes.get(); }
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
};

// The size GetFileVersionInfoSizeA reports for data of this layout: the 32-bit layout gets
// twice its size plus 4 for the ANSI copies VerQueryValueA makes.
inline size_t ReportedSize(const Bytes& data) {
    return DetectVersionLayout(data.data(), data.size()) == VersionLayout::Wide ? 2 * data.size() + 4
                                                                                : data.size();
}

}  // namespace talmod::testdata
