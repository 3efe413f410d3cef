// The two files of a table the game loads at start (textures, sounds, clips,
// particles, strings, fonts, the quest): the binary cache that is read when it
// exists and the XML that is compiled when there is no cache, or when the
// cache is refused. The start's log says which of them each table came from.
#pragma once

namespace bw
{
namespace core
{
struct TableFiles
{
    const char* channel; // of the table's loader
    const char* table;   // "textures"
    const char* cache;   // "properties/resources.bindump"
    const char* xml;     // "properties/resources.xml"
};

// "<table> read from <cache>" (info).
void LogReadFromCache(const TableFiles& files);
// After the cache was missing or refused (the loader reported why), whether
// the table could be compiled from its XML:
//   "<table> compiled from <xml>" (info);
//   "<cache> refused: <table> compiled from <xml> instead" (error);
//   "<cache> refused and no <table> could be compiled from <xml>" (error);
//   "<table>: no <cache>, and nothing compiled from <xml>" (warning).
void LogCompiled(const TableFiles& files, bool cacheRefused, bool compiled);
} // namespace core
} // namespace bw
