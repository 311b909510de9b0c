// EKWorkspaceSection: reads the entries of one section of a workspace document.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKMarkup;

// Walks "Layers/Layer" or "Terrains/Terrain" of a workspace document whose position is inside
// "GlobeWorkSpace" (or on it); the position is given back as found when the walk ends.
class EKWorkspaceSection
{
public:
    EKWorkspaceSection(EKMarkup& markup, const char* section, const char* entry);
    EKWorkspaceSection(const EKWorkspaceSection&) = delete;
    EKWorkspaceSection& operator=(const EKWorkspaceSection&) = delete;
    ~EKWorkspaceSection();

    bool IsFound() const { return m_bFound; }
    // Moves to the next entry; false after the last.
    bool Next();

    // Values of the entry's children; false (value untouched) when the child is missing or,
    // for numbers, holds none.
    bool Text(const char* name, EKString& value) const;
    bool Flag(const char* name, bool& value) const;
    bool Number(const char* name, double& value) const;

    // The entry's DataPath, a relative one resolved against baseDir; "" (and a log line) when
    // there is none or it names a local file that does not exist.
    EKString DataPath(const EKString& baseDir) const;

private:
    EKMarkup& m_markup;
    const char* m_szEntry;
    bool m_bFound = false;
    bool m_bEnteredRoot = false;
};

} // namespace EKC
