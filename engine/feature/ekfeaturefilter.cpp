/*
 * Parses a where clause once, in the constructor, into a flat list of terms, then tests features
 * against that list. Parse moves one pointer through the text and appends a term for each
 * condition. Matches hands each term to TermMatches and stops at the first that fails. Matching
 * changes nothing in the filter, so one filter can serve a whole walk through a list.
 */
#include "ekfeaturefilter.h"

#include <cctype>
#include <cstring>

#include "ekfeature.h"
#include "ekvariant.h"

namespace EKC {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* SkipSpaces(const char* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// The keyword (ASCII, any case) followed by a space, a quote or the end.
bool TakeKeyword(const char*& p, const char* keyword)
{
    const size_t n = std::strlen(keyword);
    // Text shorter than the keyword differs at its terminator, so nothing past the end is read. p
    // moves only when the whole keyword is taken.
    for (size_t i = 0; i < n; ++i)
        if (std::toupper((unsigned char)p[i]) != keyword[i])
            return false;
    if (p[n] && !IsSpace(p[n]) && p[n] != '\'')
        return false;
    p += n;
    return true;
}

template <class T>
bool Compare(int op, const T& a, const T& b)
{
    // The numbers follow the order of Op, from 0 for OP_EQ to 5 for OP_GE, so reordering Op breaks
    // this switch. T needs only == and <.
    switch (op)
    {
    case 0: return a == b;
    case 1: return !(a == b);
    case 2: return a < b;
    case 3: return b < a;
    case 4: return !(b < a);
    case 5: return !(a < b);
    default: return false;
    }
}

} // namespace

EKFeatureFilter::EKFeatureFilter(const EKString& where)
{
    m_bValid = Parse(where.Cstr());
    if (!m_bValid)
        m_terms.clear();
}

bool EKFeatureFilter::Parse(const char* p)
{
    p = SkipSpaces(p);
    for (;;)
    {
        Term term;
        const char* start = p;
        // The name ends at a space, an operator character or a quote, so height>=10 parses without
        // spaces. *p is tested first because strchr also finds the terminator.
        while (*p && !IsSpace(*p) && !std::strchr("=!<>'", *p))
            ++p;
        if (p == start)
            return false;
        term.field = EKString(start, (EKint)(p - start));
        p = SkipSpaces(p);

        // Two-character operators come first; otherwise <=5 would be read as < with the value =5.
        if (p[0] == '<' && p[1] == '=') { term.op = OP_LE; p += 2; }
        else if (p[0] == '>' && p[1] == '=') { term.op = OP_GE; p += 2; }
        else if (p[0] == '!' && p[1] == '=') { term.op = OP_NE; p += 2; }
        else if (p[0] == '=') { term.op = OP_EQ; ++p; }
        else if (p[0] == '<') { term.op = OP_LT; ++p; }
        else if (p[0] == '>') { term.op = OP_GT; ++p; }
        else if (TakeKeyword(p, "LIKE")) { term.op = OP_LIKE; }
        else return false;
        p = SkipSpaces(p);

        if (*p == '\'')
        {
            std::string text;
            for (++p;; ++p)
            {
                if (!*p)
                    return false;
                if (*p == '\'')
                {
                    // A doubled quote adds one quote and goes on, so 'it''s' gives it's; a single
                    // one ends the value.
                    if (p[1] != '\'')
                        break;
                    ++p;
                }
                text += *p;
            }
            ++p;
            term.text = EKString(std::move(text));
        }
        else
        {
            start = p;
            while (*p && !IsSpace(*p))
                ++p;
            term.text = EKString(start, (EKint)(p - start));
            if (!EKVariant::ParseNumber(term.text, term.number))
                return false;
            term.numeric = term.op != OP_LIKE;
        }
        m_terms.push_back(term);

        p = SkipSpaces(p);
        if (!*p)
            return true;
        // A trailing AND fails on the next round, where no field name is found.
        if (!TakeKeyword(p, "AND"))
            return false;
        p = SkipSpaces(p);
    }
}

bool EKFeatureFilter::Matches(const EKFeature& feature) const
{
    // Needed because an invalid filter has no terms, and the loop below would then accept every
    // feature.
    if (!m_bValid)
        return false;
    for (const Term& term : m_terms)
        if (!TermMatches(term, feature))
            return false;
    return true;
}

bool EKFeatureFilter::TermMatches(const Term& term, const EKFeature& feature)
{
    const int index = feature.GetFieldIndex(term.field);
    if (index < 0)
        return false;
    if (term.op == OP_LIKE)
        return Like(feature.GetString(index).Cstr(), term.text.Cstr());
    if (term.numeric)
    {
        // Text that parses as a number is compared by value as well, so a stored 12 passes > 9.
        const EKVariant value = feature.GetValue(index);
        double number = 0.0;
        if (value.GetKind() == EKVariant::KIND_INTEGER || value.GetKind() == EKVariant::KIND_REAL)
            number = value.ToDouble();
        else if (value.GetKind() != EKVariant::KIND_STRING || !EKVariant::ParseNumber(value.ToString(), number))
            return false;
        return Compare(term.op, number, term.number);
    }
    // As text, '10' sorts before '9'.
    return Compare(term.op, feature.GetString(index).Str(), term.text.Str());
}

bool EKFeatureFilter::Like(const char* text, const char* pattern)
{
    // Greedy match with one backtrack point: the text after the last % can only move right.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text)
    {
        if (*pattern == '%')
        {
            star = ++pattern;
            resume = text;
        }
        else if (*pattern && std::tolower((unsigned char)*pattern) == std::tolower((unsigned char)*text))
        {
            ++pattern;
            ++text;
        }
        else if (star)
        {
            pattern = star;
            text = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Once the text is used up, only % signs may remain in the pattern, as each can stand for
    // nothing.
    while (*pattern == '%')
        ++pattern;
    return !*pattern;
}

} // namespace EKC
