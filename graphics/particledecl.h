// The particle declaration table: every emitter declared by id, built from
// "properties/particle.xml" (or every XML file of "properties/particles/") or
// read whole from its cache "properties/particles.bindump", which is the built
// table byte for byte.
//
// Table layout, little-endian:
//   u32 magic "PAR" + revision 1 (0x01524150), u32 record count N,
//   N records of 384 bytes sorted by id (String ordering).
// Record (angles in radians, times in milliseconds, lengths in pixels):
//     0 String<char, 88> id          96 f32 pos x        100 f32 pos y
//   104 f32 direction               108 f32 spread
//   112 f32 start speed max/min (116)   120 f32 radial acceleration max/min
//   128 f32 tangential acceleration max/min   136 f32 gravity max/min
//   144 f32 wind max/min            152 f32 life time max/min
//   160 i32 max live particles      164 f32 emission
//   168 f32 unused (0.0001)         172 f32 system life time
//   176 i32 flags                   180 f32 wind direction
//   184 i32 emitter type            188 f32 emitter width, 192 height
//   196 f32 emitter angle           200 f32[5] spin      220 f32[5] size
//   240 Color start, 248 mid, 256 end, 264 variation, 272 base variation
//       (each i16 red, green, blue, alpha)
//   280 f32 cosine, 284 sine of the wind direction (filled by a system)
//   288 String<char, 88> texture id
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bwstring.h"
#include "core/color.h"
#include "core/tablefiles.h"

namespace bw
{
namespace graphics
{
typedef String<char, 88> ParticleId;

namespace particlelayout
{
const uint32_t Magic = 0x01524150;
const int Revision = 1;
const size_t HeaderSize = 8;
const size_t RecordSize = 384;
} // namespace particlelayout

// The ranges the declarations' values are held to (told when they are not):
// a particle lives at most MaxLifeTime milliseconds, and more than
// MaxEmission particles a second fill any system's 512 places at every step.
// Times and emission are not negative.
const int MaxLifeTime = 65500;
const float MaxEmission = 1000000;

// One declaration, field by field; constructed with the table's defaults.
struct ParticleDeclaration
{
    ParticleId Id;
    float PosX = 0, PosY = 0;
    float Direction = 0;                        // 0 points up (negative y), growing clockwise
    float Spread = 0;                           // width of the emission cone
    float StartSpeedMax = 0, StartSpeedMin = 0; // pixels per second
    float RadAccMax = 0, RadAccMin = 0;
    float TangAccMax = 0, TangAccMin = 0;
    float GravMax = 0, GravMin = 0;
    float WindMax = 0, WindMin = 0;
    float LifeTimeMax = 0, LifeTimeMin = 0;
    int32_t MaxLifeParticles = 0;
    float Emission = 0; // per second; in burst mode per burst
    float Unused = 0.0001f;
    float SystemLifeTime = 0;
    int32_t Flags = 0;
    float WindDirection = 0; // 0 blows towards +x, a quarter turn towards +y
    int32_t EmiterType = 0;  // 0 rectangle, 1 ellipse, else a point
    float EmiterWidth = 0, EmiterHeight = 0;
    float EmiterAngle = 0;
    // Curves: start, middle, end, start variation, random addition.
    float Spin[5] = {0, 0, 0, 0, 0};
    float Size[5] = {0, 0, 0, 0, 0};
    Color StartColor, MidColor, EndColor, VarColor, BaseVarColor;
    float WindCos = 0, WindSin = 0;
    ParticleId TexId;
};

// The 384-byte image of a record, and back. Reading fails (false) when either
// string does not hold together inside its 88 characters.
void WriteParticleRecord(const ParticleDeclaration& declaration, uint8_t* image);
bool ReadParticleRecord(const uint8_t* image, ParticleDeclaration& declaration);

// Parses one declarations document and appends its "particle" records in
// document order, and with places the place of each ("source: path"). False
// when the XML is malformed (records before the error are kept). What a value
// cannot be read as, or what is ignored, is told once, naming source, the
// element and the attribute: numbers that are none (NaN and the infinities
// among them) keep the field's default, numbers beyond their range are
// clamped to it.
bool ParseParticleXml(const void* xml, size_t size, const char* source, std::vector<ParticleDeclaration>& out,
                      std::vector<std::string>* places = nullptr);

class CParticlesBindump
{
public:
    // The one holder, created empty on first use.
    static CParticlesBindump* Instance();

    CParticlesBindump();
    CParticlesBindump(const CParticlesBindump&) = delete;
    CParticlesBindump& operator=(const CParticlesBindump&) = delete;

    // Reads the cache, or builds the table from the XML when there is none
    // or it is refused (reported in an error box). A refused cache without an
    // XML file to build from leaves the holder without table; Load then
    // returns false.
    bool Load();
    // The cache and the XML, as the log names them.
    static const core::TableFiles& Files();
    // Writes "properties\particles.bindump"; only for a table built from XML.
    bool Save() const;
    // Takes cache bytes (Load's first road, without the error box): copied
    // when magic, revision and size match and every record's strings hold
    // together; false, without table, otherwise.
    bool ReadCache(const uint8_t* data, uint32_t size);
    // Builds the table from records (Load's XML road): sorted by id, owned;
    // places, when given, are where each record was declared. An id declared
    // twice is told.
    void Build(std::vector<ParticleDeclaration> records, std::vector<std::string> places = {});

    // A table holds at least its header.
    bool HasTable() const { return !m_Image.empty(); }
    bool IsOwned() const { return m_Owned; }
    // Built by Load from at least one XML file: not the empty table of a
    // game without particles, whose cache would hide XML added later.
    bool IsCompiledFromXml() const { return m_FromXml; }
    // The table's bytes (empty without table).
    const std::vector<uint8_t>& GetImage() const { return m_Image; }
    size_t GetCount() const { return m_Records.size(); }
    const ParticleDeclaration& GetRecord(size_t i) const { return m_Records[i]; }

    // The declaration with this id, or null.
    const ParticleDeclaration* Find(const ParticleId& id) const;
    // Where a declaration of the table was declared, for the reports: "file:
    // element path", or the cache's.
    std::string Where(const ParticleDeclaration* declaration) const;

private:
    void Release();
    // The number of XML files read.
    int LoadXml();
    void ReportDuplicates() const;

    std::vector<uint8_t> m_Image;
    std::vector<ParticleDeclaration> m_Records; // decoded m_Image, same order
    std::vector<std::string> m_Places;          // of each record
    bool m_Owned; // built from XML; a cache read from the pack is not written back
    bool m_FromXml;
};
} // namespace graphics
} // namespace bw
