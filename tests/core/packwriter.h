// Builds game.pack images for tests (the engine itself never writes packs).
#pragma once

#include "core/bwstring.h"
#include "core/littleendian.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bwtest
{
// Collects names with their data and lays them out as one image: header, a table of fixed-size
// entries, then the data. The setters overwrite single fields of a finished image, so a test can
// make one that contradicts itself.
class PackWriter
{
public:
    static const size_t HeaderSize = 12;
    static const size_t EntrySize = 128;

    // Returns the writer for chained calls. A name added twice is kept twice.
    PackWriter& Add(const std::string& name, const std::string& data)
    {
        m_Files.emplace_back(name, data);
        return *this;
    }

    // Entries sorted by name as unsigned bytes, data behind the entry table in
    // the same order.
    std::string Build() const
    {
        // Sorts a copy, so the writer stays unchanged and can build again after more files are
        // added.
        std::vector<std::pair<std::string, std::string>> files = m_Files;
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b)
                  { return bw::stringdetail::CompareUnits(a.first.c_str(), b.first.c_str()) < 0; });
        std::string image(HeaderSize + EntrySize * files.size(), '\0');
        // Offsets count from the start of the image: with two files the first data lies at 12 + 2
        // * 128 = 268.
        size_t offset = image.size();
        for (size_t i = 0; i < files.size(); ++i)
        {
            bw::String<char, 112> name(files[i].first.c_str());
            // The result is dropped; the call stands before WriteImage, whose output carries the
            // hash at offset 4.
            name.GetHash();
            unsigned char* entry = Bytes(image) + HeaderSize + EntrySize * i;
            name.WriteImage(entry);
            bw::core::WriteU32LE(entry + 120, static_cast<uint32_t>(files[i].second.size()));
            bw::core::WriteU32LE(entry + 124, static_cast<uint32_t>(offset));
            offset += files[i].second.size();
        }
        // Must follow the sorted order used for the offsets, or entries would point at another
        // file's data.
        for (const auto& file : files)
            image += file.second;
        bw::core::WriteU32LE(Bytes(image), 0x01505742);
        bw::core::WriteU32LE(Bytes(image) + 4, static_cast<uint32_t>(files.size()));
        // The total size is right only now that the data has been appended.
        bw::core::WriteU32LE(Bytes(image) + 8, static_cast<uint32_t>(image.size()));
        return image;
    }

    // Overwrites a 16- or 32-bit field of an entry (offsets within the
    // 128-byte record: 0 length, 4 hash, 120 size, 124 offset).
    static void SetEntryU16(std::string& image, size_t index, size_t field, uint16_t value)
    {
        // The index and field are not checked; the caller keeps them within the image.
        bw::core::WriteU16LE(Bytes(image) + HeaderSize + EntrySize * index + field, value);
    }
    static void SetEntryU32(std::string& image, size_t index, size_t field, uint32_t value)
    {
        bw::core::WriteU32LE(Bytes(image) + HeaderSize + EntrySize * index + field, value);
    }
    static void SetHeaderU32(std::string& image, size_t field, uint32_t value)
    {
        bw::core::WriteU32LE(Bytes(image) + field, value);
    }

private:
    static unsigned char* Bytes(std::string& image) { return reinterpret_cast<unsigned char*>(&image[0]); }

    std::vector<std::pair<std::string, std::string>> m_Files;
};
} // namespace bwtest
