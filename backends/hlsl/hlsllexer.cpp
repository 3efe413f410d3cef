/*
 * Turns source text into a flat token list in one forward pass, replacing macros on the way. The
 * main loop skips white space and comments, then either hands a '#' that opens a line to the
 * directive code, or lexes one token and gives it to the macro expander, which appends it or
 * whatever its macro stands for. Macro bodies are stored as lexed and expanded at each use, so a
 * body may name macros defined after it. Input that cannot be taken throws, which ends the run.
 */
#include "backends/hlsl/hlsllexer.h"

#include "backends/hlsl/hlslerror.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace bw
{
namespace platform
{
namespace hlsl
{
namespace
{
// The order of entries has no effect, since Longest compares them all and picks by length.
const char* const kPunctuators[] = {"&&", "||", "==", "!=", "<=", ">=", "+=", "-=", "*=", "/=", "++",
                                    "--", "+",  "-",  "*",  "/",  "=",  "<",  ">",  "!",  "?",  ":",
                                    ";",  ",",  ".",  "(",  ")",  "{",  "}",  "[",  "]"};

// C operators outside the subset.
const char* const kUnsupportedOperators[] = {
    "<<=", ">>=", "<<", ">>", "%=", "&=", "|=", "^=", "%", "&", "|", "^", "~"};

// HLSL words that start constructs outside the subset.
const char* const kUnsupportedWords[] = {"while",   "do",     "break",  "continue", "switch",
                                         "case",    "out",    "inout",  "typedef",  "cbuffer",
                                         "tbuffer", "matrix", "vector", "extern",   "inline"};

// Tokens that macro expansion may handle at most (empty macros count too),
// and how deeply macros may name macros.
const size_t kMaxExpansionSteps = 1 << 20;
// Emit calls itself once per level, so this bounds the call stack, while the step limit bounds the
// output: with macros that each name the next one twice, twenty levels already make 2^20 tokens.
const int kMaxMacroNesting = 200;

// Plain ASCII ranges, so the result depends on no locale and a negative char is simply refused.
bool IsIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsIdentChar(char c)
{
    return IsIdentStart(c) || IsDigit(c);
}

// Good for one Run, which leaves the index at the end of the text. The source is not copied and
// must outlive the object.
class Lexer
{
public:
    Lexer(const char* source, size_t length) : m_Text(source), m_Length(length) {}

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        for (;;)
        {
            SkipSpaceAndComments();
            Token token;
            // Taken after the skip, so that it marks the token's first character and not the space
            // before it.
            token.pos = m_Pos;
            if (AtEnd())
            {
                tokens.push_back(token);
                return tokens;
            }
            // Only a token clears m_AtLineStart, so a '#' after spaces or a comment still opens a
            // directive, while one after a token goes on to LexToken and fails there.
            if (Peek() == '#' && m_AtLineStart)
            {
                Directive();
                continue;
            }
            m_AtLineStart = false;
            LexToken(token);
            Emit(std::move(token), tokens, 0);
        }
    }

private:
    bool AtEnd() const { return m_Index >= m_Length || m_Text[m_Index] == '\0'; }
    // Gives '\0' past the end, so callers can look ahead without a bounds test of their own.
    char Peek(size_t ahead = 0) const
    {
        size_t i = m_Index + ahead;
        return i < m_Length ? m_Text[i] : '\0';
    }
    bool StartsWith(const char* text) const
    {
        size_t n = std::strlen(text);
        return m_Index + n <= m_Length && std::memcmp(m_Text + m_Index, text, n) == 0;
    }
    // Each move through the text goes through here, which keeps line, column and m_AtLineStart in
    // step with the index. Columns count bytes; a tab is one.
    void Advance(size_t count = 1)
    {
        for (size_t i = 0; i < count && m_Index < m_Length; ++i)
        {
            if (m_Text[m_Index] == '\n')
            {
                ++m_Pos.line;
                m_Pos.column = 1;
                m_AtLineStart = true;
            }
            else
                ++m_Pos.column;
            ++m_Index;
        }
    }

    // Inside a directive the line ends it, unless a backslash continues it.
    void SkipSpaceAndComments()
    {
        while (!AtEnd())
        {
            char c = Peek();
            // Tested before the white space case, which would swallow the line end. It stays
            // unread, so that the directive code can see it and stop.
            if (m_InDirective && (c == '\n' || StartsWith("\r\n")))
                return;
            if (m_InDirective && (StartsWith("\\\n") || StartsWith("\\\r\n")))
                Advance(Peek(1) == '\r' ? 3 : 2);
            else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f')
                Advance();
            else if (StartsWith("//"))
                while (!AtEnd() && Peek() != '\n')
                    Advance();
            else if (StartsWith("/*"))
                SkipBlockComment();
            else
                return;
        }
    }

    void SkipBlockComment()
    {
        SourcePos start = m_Pos;
        Advance(2);
        while (!StartsWith("*/"))
        {
            if (AtEnd())
                Fail(start, "unterminated comment");
            Advance();
        }
        Advance(2);
    }

    // ---- preprocessor: object-like #define only ----

    void Directive()
    {
        SourcePos start = m_Pos;
        // Set before the skip below, so that a '#' alone on its line does not pick up the first
        // word of the next line.
        m_InDirective = true;
        Advance();
        SkipSpaceAndComments();
        if (AtEnd() || !IsIdentStart(Peek()))
        {
            if (!AtEnd() && Peek() != '\n' && Peek() != '\r')
                Fail(m_Pos, "expected a preprocessor directive after '#'");
            m_InDirective = false;
            return; // the null directive
        }
        std::string name = TakeWord();
        if (name != "define")
            Fail(start, "preprocessor directive " + Quote("#" + name) + " is not supported");
        Define();
        m_InDirective = false;
    }

    std::string TakeWord()
    {
        size_t begin = m_Index;
        while (!AtEnd() && IsIdentChar(Peek()))
            Advance();
        return std::string(m_Text + begin, m_Index - begin);
    }

    void Define()
    {
        SkipSpaceAndComments();
        SourcePos namePos = m_Pos;
        if (AtEnd() || !IsIdentStart(Peek()))
            Fail(namePos, "expected a macro name after '#define'");
        std::string name = TakeWord();
        // Looked at before any space is skipped: "#define F(x)" is refused, but "#define F (x)"
        // defines F as the three tokens in parentheses.
        if (Peek() == '(')
            Fail(namePos, "function-like macros are not supported");
        std::vector<Token> body;
        for (;;)
        {
            SkipSpaceAndComments();
            if (AtEnd() || Peek() == '\n' || Peek() == '\r')
                break;
            if (Peek() == '#')
                Fail(m_Pos, "operator '#' is not supported in macros");
            Token token;
            token.pos = m_Pos;
            LexToken(token);
            body.push_back(std::move(token));
        }
        // A second #define of a name replaces the first for later uses. An empty body is kept too,
        // and makes the name vanish where it is used.
        m_Macros[name] = std::move(body);
    }

    // Appends a token, or what the macro it names stands for, placed where
    // the name was written. A macro is not expanded within itself.
    void Emit(Token token, std::vector<Token>& tokens, int nesting)
    {
        if (++m_ExpansionSteps > kMaxExpansionSteps)
            Fail(token.pos, "macro expansion is too large");
        auto macro = token.kind == TokenKind::Identifier ? m_Macros.find(token.text) : m_Macros.end();
        // With A defined as B and B as A, the text "A" opens A, then B, then meets A while it is
        // still open and emits it as a plain identifier.
        if (macro == m_Macros.end() || std::count(m_Expanding.begin(), m_Expanding.end(), token.text))
        {
            tokens.push_back(std::move(token));
            return;
        }
        if (nesting >= kMaxMacroNesting)
            Fail(token.pos, "macros nest too deeply");
        m_Expanding.push_back(token.text);
        for (const Token& inner : macro->second)
        {
            Token copy = inner;
            copy.pos = token.pos;
            Emit(std::move(copy), tokens, nesting + 1);
        }
        m_Expanding.pop_back();
    }

    void LexToken(Token& token)
    {
        char c = Peek();
        if (c == '#')
            Fail(m_Pos, "unexpected character '#'");
        if (IsIdentStart(c))
            return LexIdentifier(token);
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1))))
            return LexNumber(token);
        // The longest operator wins ("&&" over "&", "<<" over "<").
        const char* punct = Longest(kPunctuators);
        const char* unsupported = Longest(kUnsupportedOperators);
        if (unsupported && (!punct || std::strlen(unsupported) > std::strlen(punct)))
            Fail(m_Pos, "operator " + Quote(unsupported) + " is not supported");
        if (!punct)
            Fail(m_Pos, "unexpected character " + DescribeChar(c));
        token.kind = TokenKind::Punct;
        token.text = punct;
        Advance(token.text.size());
    }

    // Returns null when no entry matches at the current position. For "<<=" the supported table
    // yields "<" and the unsupported one "<<=", so the caller reports the longer.
    template <size_t N> const char* Longest(const char* const (&table)[N]) const
    {
        const char* best = nullptr;
        for (const char* op : table)
            if (StartsWith(op) && (!best || std::strlen(op) > std::strlen(best)))
                best = op;
        return best;
    }

    static std::string DescribeChar(char c)
    {
        // Through unsigned char, so that a byte above 0x7F prints as two hex digits instead of a
        // sign-extended value.
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x21 && u < 0x7F)
            return Quote(std::string(1, c));
        char hex[16];
        std::snprintf(hex, sizeof hex, "(0x%02X)", u);
        return hex;
    }

    // The word test also applies to macro bodies, since Define lexes through LexToken: a body with
    // "while" fails even if the macro is not used.
    void LexIdentifier(Token& token)
    {
        size_t start = m_Index;
        while (!AtEnd() && IsIdentChar(Peek()))
            Advance();
        token.kind = TokenKind::Identifier;
        token.text.assign(m_Text + start, m_Index - start);
        for (const char* word : kUnsupportedWords)
            if (token.text == word)
                Fail(token.pos, Quote(token.text) + " is not supported");
    }

    // Takes the number together with any letters stuck to it, so that the message for "0x1F" or
    // "12abc" quotes the whole word. In "1.5e3f" valueEnd stops before the suffix, which marks a
    // float but is no part of the value.
    void LexNumber(Token& token)
    {
        size_t start = m_Index;
        bool isFloat = false;
        SkipDigits();
        if (Peek() == '.')
        {
            isFloat = true;
            Advance();
            SkipDigits();
        }
        bool badExponent = false;
        if (Peek() == 'e' || Peek() == 'E')
        {
            isFloat = true;
            Advance();
            if (Peek() == '+' || Peek() == '-')
                Advance();
            badExponent = !IsDigit(Peek());
            SkipDigits();
        }
        size_t valueEnd = m_Index;
        if (Peek() == 'f' || Peek() == 'F' || Peek() == 'h' || Peek() == 'H')
        {
            isFloat = true;
            Advance();
        }
        while (!AtEnd() && IsIdentChar(Peek()))
        {
            badExponent = true;
            Advance();
        }
        token.kind = TokenKind::Number;
        token.text.assign(m_Text + start, m_Index - start);
        // "010" is refused rather than read as ten or eight; "0" and "0.5" pass.
        bool octalLooking = !isFloat && token.text.size() > 1 && token.text[0] == '0';
        if (badExponent || octalLooking)
            Fail(token.pos, "invalid number " + Quote(token.text));
        token.isInt = !isFloat;
        token.value = isFloat ? ParseFloat(token, start, valueEnd) : ParseInt(token);
    }

    void SkipDigits()
    {
        while (!AtEnd() && IsDigit(Peek()))
            Advance();
    }

    // from_chars takes an explicit end and ignores the locale. Values are held to the range of
    // float, not double: "1e39" fits a double but is refused.
    double ParseFloat(const Token& token, size_t start, size_t end) const
    {
        double value = 0.0;
        std::from_chars_result r = std::from_chars(m_Text + start, m_Text + end, value);
        // ".5" and "5." are fine for from_chars; out-of-range reports an error code.
        if (r.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > FLT_MAX)
            Fail(token.pos, "floating-point constant out of range");
        return value;
    }

    static double ParseInt(const Token& token)
    {
        long long value = 0;
        for (char c : token.text)
        {
            // The limit is tested after each digit, so value stays below about 2.2e10 here and
            // cannot overflow, however many digits follow.
            value = value * 10 + (c - '0');
            if (value > 2147483647LL)
                Fail(token.pos, "integer constant out of range");
        }
        return static_cast<double>(value);
    }

    const char* m_Text;
    size_t m_Length;
    size_t m_Index = 0;
    SourcePos m_Pos;
    // Starts true, so that a '#' as the very first character opens a directive.
    bool m_AtLineStart = true;
    bool m_InDirective = false;
    std::map<std::string, std::vector<Token>> m_Macros;
    // Macros being expanded right now, outermost first.
    std::vector<std::string> m_Expanding;
    // Runs on over the whole source and is not reset for each macro.
    size_t m_ExpansionSteps = 0;
};
} // namespace

std::vector<Token> Tokenize(const char* source, size_t length)
{
    return Lexer(source, length).Run();
}
} // namespace hlsl
} // namespace platform
} // namespace bw
