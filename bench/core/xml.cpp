// The XML reader's throughput on a settings-like document of several
// megabytes, against expat parsing the same bytes through its callbacks, and
// against pugixml building its tree of them and walking it; both baselines
// are peers. Each side tallies the elements, the attributes and the bytes of
// their names, which entities and white space do not change (the readers
// differ there: ours hands over values and leaf text as they stand, expat and
// pugixml decode them, expat passes every run of white space, pugixml keeps
// none); the three tallies are checked equal once before the first run.
#include "core/xml.h"
#include "bench/benchpairs.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <pugixml.hpp>

#include <cstring>
#include <string>

namespace
{
BW_BENCH_PAIR(BM_ParseXml, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_ParseXmlPugixml, Peer, bwbench::CpuTime, bwbench::NoTarget);

// Groups of widgets with attributes, named objects, string leaves with
// entities and comments, as the engine's property files are made.
std::string MakeSettingsDocument(size_t minimumBytes)
{
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings debug=\"2\" company=\"Co &amp; Sons\">\n";
    for (int group = 0; doc.size() < minimumBytes; ++group)
    {
        std::string g = std::to_string(group);
        doc += "  <!-- window " + g + " -->\n";
        doc += "  <named_object name=\"window_" + g + "\">\n";
        doc += "    <window id=\"wnd_" + g +
               "\" template=\"dialog\" pos=\"120 80\" size=\"640 480\" color=\"-1\">\n";
        for (int w = 0; w < 12; ++w)
        {
            std::string id = g + "_" + std::to_string(w);
            doc += "      <widget id=\"button_" + id + "\" pos=\"" + std::to_string(w * 10) +
                   " 20\" size=\"100 32\" color=\"#255 200 180 40\" flags=\"3\" text=\"Caf\xC3\xA9 &lt;" +
                   id + "&gt;\" sound=\"click\"/>\n";
        }
        doc += "    </window>\n  </named_object>\n  <strings>\n";
        for (int s = 0; s < 6; ++s)
            doc += "    <s id=\"" + std::to_string(group * 6 + s) +
                   "\">Find the hidden objects in the old library &amp; press OK</s>\n";
        doc += "  </strings>\n";
    }
    doc += "</settings>\n";
    return doc;
}

const std::string& Document()
{
    static const std::string doc = MakeSettingsDocument(8u << 20);
    return doc;
}

struct Tally
{
    size_t elements = 0;
    size_t attributes = 0;
    size_t nameBytes = 0;
    bool operator==(const Tally& other) const
    {
        return elements == other.elements && attributes == other.attributes && nameBytes == other.nameBytes;
    }
};

void OnBegin(void* c, bw::core::XmlLevel* levels, int depth)
{
    Tally& t = *static_cast<Tally*>(c);
    ++t.elements;
    t.nameBytes += static_cast<size_t>(levels[depth].NameLength);
}

void OnAttribute(void* c, bw::core::XmlLevel*, int, const bw::core::XmlSpan& name, const bw::core::XmlSpan&,
                 bool)
{
    Tally& t = *static_cast<Tally*>(c);
    ++t.attributes;
    t.nameBytes += static_cast<size_t>(name.Length);
}

bool TallyWithTheReader(const std::string& doc, Tally& tally)
{
    return bw::core::ParseXml(doc.data(), doc.size(), &tally, &OnBegin, &OnAttribute, nullptr, nullptr,
                              nullptr, "bench.xml");
}

bool SidesAgree();

void ParseWithTheReader(benchmark::State& state)
{
    const std::string& doc = Document();
    if (!SidesAgree())
    {
        bwbench::Fail(state, "the three readers tally the document differently");
        return;
    }
    for (auto _ : state)
    {
        Tally tally;
        if (!TallyWithTheReader(doc, tally))
            bwbench::Fail(state, "parse failed");
        benchmark::DoNotOptimize(tally);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_ParseXml(benchmark::State& state)
{
    ParseWithTheReader(state);
}

void XMLCALL ExpatStart(void* c, const XML_Char* name, const XML_Char** attributes)
{
    Tally& t = *static_cast<Tally*>(c);
    ++t.elements;
    t.nameBytes += std::strlen(name);
    for (const XML_Char** a = attributes; *a; a += 2)
    {
        ++t.attributes;
        t.nameBytes += std::strlen(a[0]);
    }
}

void XMLCALL ExpatEnd(void*, const XML_Char*) {}

void XMLCALL ExpatText(void*, const XML_Char*, int) {}

bool TallyWithExpat(const std::string& doc, Tally& tally)
{
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &tally);
    XML_SetElementHandler(parser, &ExpatStart, &ExpatEnd);
    XML_SetCharacterDataHandler(parser, &ExpatText);
    const bool ok = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

void BM_ParseXml_baseline(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state)
    {
        Tally tally;
        if (!TallyWithExpat(doc, tally))
            bwbench::Fail(state, "expat failed");
        benchmark::DoNotOptimize(tally);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
void BM_ParseXmlPugixml(benchmark::State& state)
{
    ParseWithTheReader(state);
}

void TallyTree(const pugi::xml_node& node, Tally& tally)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
        {
            ++tally.elements;
            tally.nameBytes += std::strlen(child.name());
            for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
            {
                ++tally.attributes;
                tally.nameBytes += std::strlen(a.name());
            }
            TallyTree(child, tally);
        }
}

// The tree built from the same bytes (pugixml copies them first, as the
// reader reads them where they lie), then walked for the same tally.
bool TallyWithPugixml(const std::string& doc, Tally& tally)
{
    pugi::xml_document tree;
    if (!tree.load_buffer(doc.data(), doc.size()))
        return false;
    TallyTree(tree, tally);
    return true;
}

void BM_ParseXmlPugixml_baseline(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state)
    {
        Tally tally;
        if (!TallyWithPugixml(doc, tally))
            bwbench::Fail(state, "pugixml failed");
        benchmark::DoNotOptimize(tally);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

// Asked once.
bool SidesAgree()
{
    static const bool agree = []
    {
        Tally reader, expat, pugixml;
        const std::string& doc = Document();
        return TallyWithTheReader(doc, reader) && TallyWithExpat(doc, expat) &&
               TallyWithPugixml(doc, pugixml) && reader.elements > 0 && reader == expat && reader == pugixml;
    }();
    return agree;
}
} // namespace

BENCHMARK(BM_ParseXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXml_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXmlPugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXmlPugixml_baseline)->Unit(benchmark::kMillisecond);
