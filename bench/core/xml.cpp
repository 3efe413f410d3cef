// The XML reader's throughput on a settings-like document of several
// megabytes, against expat parsing the same bytes through its callbacks, and
// against pugixml building its tree of them and walking it for the same tally.
#include "core/xml.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <pugixml.hpp>

#include <cstring>
#include <string>

namespace
{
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
    size_t bytes = 0;
};

void OnBegin(void* c, bw::core::XmlLevel* levels, int depth)
{
    Tally& t = *static_cast<Tally*>(c);
    ++t.elements;
    t.bytes += static_cast<size_t>(levels[depth].NameLength);
}

void OnAttribute(void* c, bw::core::XmlLevel*, int, const bw::core::XmlSpan& name,
                 const bw::core::XmlSpan& value, bool)
{
    static_cast<Tally*>(c)->bytes += static_cast<size_t>(name.Length + value.Length);
}

void OnText(void* c, bw::core::XmlLevel* levels, int depth, bool)
{
    static_cast<Tally*>(c)->bytes += static_cast<size_t>(levels[depth].TextLength);
}

void ParseWithTheReader(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state)
    {
        Tally tally;
        bool ok = bw::core::ParseXml(doc.data(), doc.size(), &tally, &OnBegin, &OnAttribute, nullptr, nullptr,
                                     &OnText, "bench.xml");
        if (!ok)
            state.SkipWithError("parse failed");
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
    t.bytes += std::strlen(name);
    for (const XML_Char** a = attributes; *a; a += 2)
        t.bytes += std::strlen(a[0]) + std::strlen(a[1]);
}

void XMLCALL ExpatEnd(void*, const XML_Char*) {}

void XMLCALL ExpatText(void* c, const XML_Char*, int length)
{
    static_cast<Tally*>(c)->bytes += static_cast<size_t>(length);
}

void BM_ParseXml_baseline(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state)
    {
        Tally tally;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, &tally);
        XML_SetElementHandler(parser, &ExpatStart, &ExpatEnd);
        XML_SetCharacterDataHandler(parser, &ExpatText);
        if (XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), XML_TRUE) != XML_STATUS_OK)
            state.SkipWithError("expat failed");
        XML_ParserFree(parser);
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
    {
        if (child.type() == pugi::node_element)
        {
            ++tally.elements;
            tally.bytes += std::strlen(child.name());
            for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
                tally.bytes += std::strlen(a.name()) + std::strlen(a.value());
            TallyTree(child, tally);
        }
        else if (child.type() == pugi::node_pcdata)
            tally.bytes += std::strlen(child.value());
    }
}

// The tree built from the same bytes (pugixml copies them first, as the
// reader reads them where they lie), then walked for the same tally.
void BM_ParseXmlPugixml_baseline(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state)
    {
        Tally tally;
        pugi::xml_document tree;
        if (!tree.load_buffer(doc.data(), doc.size()))
            state.SkipWithError("pugixml failed");
        TallyTree(tree, tally);
        benchmark::DoNotOptimize(tally);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
} // namespace

BENCHMARK(BM_ParseXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXml_baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXmlPugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXmlPugixml_baseline)->Unit(benchmark::kMillisecond);
