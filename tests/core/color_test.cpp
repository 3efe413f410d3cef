/*
 * Checks a colour of four signed 16-bit channels: how it is read from text, packed into 32 bits
 * and combined by arithmetic. Construction and FromString keep channel values outside 0..255 as
 * they are, while ToARGB, the operators and Clamp bring them into that range. Text and packed
 * values put alpha first, but the constructor puts it last.
 */
#include "core/color.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using bw::graphics::Color;

// Shows the channels in the constructor's order, red, green, blue, alpha, so that one text
// comparison covers all four.
std::string Text(const Color& c)
{
    return std::to_string(c.Red) + "," + std::to_string(c.Green) + "," + std::to_string(c.Blue) + "," +
           std::to_string(c.Alpha);
}

TEST(Color, DefaultIsOpaqueWhite)
{
    EXPECT_EQ(Text(Color()), "255,255,255,255");
    EXPECT_EQ(sizeof(Color), 8u);
}

TEST(Color, FromStringForms)
{
    struct Case
    {
        const char* text;
        const char* rgba;
    };
    // With '#' the numbers are alpha, red, green, blue, and missing ones are 0: "#10 20" sets
    // alpha 10 and red 20. Without '#' the text is one packed number.
    const Case cases[] = {
        {"", "0,0,0,0"},
        {"#255 0 128 255", "0,128,255,255"},
        {"#128", "0,0,0,128"},
        {"#10 20", "20,0,0,10"},
        {"#0x10 010 -5 300", "8,-5,300,16"}, // %i: hex, octal, sign; not clamped
        {"16711680", "255,0,0,0"},           // 0x00FF0000
        {"-1", "255,255,255,255"},
        {"-16777216", "0,0,0,255"},        // 0xFF000000
        {"4294967295", "255,255,255,255"}, // the unsigned spelling of -1
        {"  -16777216xyz", "0,0,0,255"},
        {"red", "0,0,0,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(Color::FromString(c.text)), c.rgba) << c.text;
    // Null reads as transparent black, as empty text does, and not as the opaque white of a
    // default Color.
    EXPECT_EQ(Text(Color::FromString(nullptr)), "0,0,0,0");
}

TEST(Color, FromAndToARGB)
{
    EXPECT_EQ(Text(Color::FromARGB(0x80112233u)), "17,34,51,128");
    EXPECT_EQ(Color(17, 34, 51, 128).ToARGB(), 0x80112233u);
    // 300 becomes 255 and -4 becomes 0 before packing, so no channel spills into its neighbour.
    EXPECT_EQ(Color(300, -4, 0, 255).ToARGB(), 0xFFFF0000u);
}

TEST(Color, ArithmeticClamps)
{
    EXPECT_EQ(Text(Color(200, 100, 50, 255) * 2.0f), "255,200,100,255");
    EXPECT_EQ(Text(Color(10, 10, 10, 10) - Color(20, 0, 0, 0)), "0,10,10,10");
    // 127.5 loses its fraction, and alpha is scaled like the other channels.
    EXPECT_EQ(Text(Color(255, 255, 255, 255) * 0.5f), "127,127,127,127");
    EXPECT_EQ(Text(Color(200, 1, 2, 3) + Color(100, 1, 2, 3)), "255,2,4,6");
    EXPECT_EQ(Text(Color(200, 1, 2, 3) * -1.0f), "0,0,0,0");
    EXPECT_EQ(Text(Color(200, 1, 2, 3) * 1e30f), "255,255,255,255");
    Color c(-3, 256, 7, 1000);
    c.Clamp();
    EXPECT_EQ(Text(c), "0,255,7,255");
}

TEST(Color, TintMultipliesChannelByChannel)
{
    const struct
    {
        Color a, b;
        const char* product;
    } cases[] = {
        {Color(255, 128, 51, 0), Color(255, 255, 5, 255), "255,128,1,0"},
        {Color(100, 100, 100, 100), Color(128, 0, 254, 255), "50,0,99,100"},
        {Color(-10, 300, 1000, 255), Color(255, 300, 255, -1), "0,255,255,0"},
    };
    // Each product is divided by 255 and cut to a whole number: 100 * 254 / 255 is 99.6 and gives
    // 99.
    for (const auto& c : cases)
    {
        const Color a = c.a, b = c.b;
        EXPECT_EQ(Text(a * b), c.product) << Text(a) << " * " << Text(b);
        EXPECT_EQ(Text(a), Text(c.a)); // the operands stay
    }
}
} // namespace
