// EKFeatureFilter: the attribute condition of EKFeatureList::Query.
#pragma once

#include <vector>

#include "ekstring.h"

namespace EKC {

class EKFeature;

// A parsed where clause: terms FIELD op value joined by AND (any case), op one of
// = != < > <= >= LIKE, values numbers or single-quoted text ('' inside is a quote). A number
// compares numerically with the field's value (a value that is no number fails), text compares
// with the field's text byte by byte; LIKE matches the field's text against the value with %
// standing for any text, ASCII letters in any case. A missing field fails its term; a clause
// that does not parse matches nothing.
class EKFeatureFilter
{
public:
    explicit EKFeatureFilter(const EKString& where);

    bool IsValid() const { return m_bValid; }
    bool Matches(const EKFeature& feature) const;

private:
    enum Op { OP_EQ, OP_NE, OP_LT, OP_GT, OP_LE, OP_GE, OP_LIKE };
    struct Term
    {
        EKString field;
        Op op = OP_EQ;
        bool numeric = false;
        double number = 0.0;
        EKString text;
    };

    bool Parse(const char* p);
    static bool TermMatches(const Term& term, const EKFeature& feature);
    static bool Like(const char* text, const char* pattern);

    std::vector<Term> m_terms;
    bool m_bValid = false;
};

} // namespace EKC
