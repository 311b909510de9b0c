/*
 * Moves a shared markup cursor into a section, steps over its entries and reads the children of
 * the current one. The constructor enters up to two levels and notes them in flags, so that the
 * destructor can leave the same number. Next has to succeed before values are read, because the
 * readers work on the entry under the cursor.
 */
#include "ekworkspacesection.h"

#include <cmath>
#include <cstdlib>

#include "ekfile.h"
#include "ekmarkup.h"

namespace EKC {

EKWorkspaceSection::EKWorkspaceSection(EKMarkup& markup, const char* section, const char* entry)
    : m_markup(markup), m_szEntry(entry)
{
    m_markup.ResetMainPos();
    if (!m_markup.FindElem(section))
    {
        // Positioned on the root itself rather than inside it.
        m_markup.ResetMainPos();
        if (!m_markup.FindElem("GlobeWorkSpace") || !m_markup.IntoElem())
            return;
        // Set before the section is searched, so the destructor leaves the root even when the
        // section is absent.
        m_bEnteredRoot = true;
        if (!m_markup.FindElem(section))
            return;
    }
    m_bFound = m_markup.IntoElem();
}

EKWorkspaceSection::~EKWorkspaceSection()
{
    if (m_bFound)
        m_markup.OutOfElem();
    if (m_bEnteredRoot)
        m_markup.OutOfElem();
}

bool EKWorkspaceSection::Next()
{
    return m_bFound && m_markup.FindElem(m_szEntry);
}

bool EKWorkspaceSection::Text(const char* name, EKString& value) const
{
    // Restarting the child search lets callers read the children in any order.
    m_markup.ResetChildPos();
    if (!m_markup.FindChildElem(name))
        return false;
    value = m_markup.GetChildData();
    return true;
}

bool EKWorkspaceSection::Flag(const char* name, bool& value) const
{
    double number = 0.0;
    if (!Number(name, number))
        return false;
    // Any nonzero number is true, so "2" sets the flag; the word "true" is no number and leaves
    // value untouched.
    value = number != 0.0;
    return true;
}

bool EKWorkspaceSection::Number(const char* name, double& value) const
{
    EKString text;
    if (!Text(name, text))
        return false;
    char* end = nullptr;
    const double number = std::strtod(text.Cstr(), &end);
    // Trailing text is accepted, so "12 m" reads as 12. Text without a leading number leaves end
    // at the start, and "inf" or "nan" parse but are refused here.
    if (end == text.Cstr() || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

EKString EKWorkspaceSection::DataPath(const EKString& baseDir) const
{
    EKString stored;
    if (!Text("DataPath", stored) || stored.Trim().IsEmpty())
    {
        EKFile::WriteLogInfo("EKWorkspaceSection: a %s entry without DataPath is skipped", m_szEntry);
        return EKString();
    }
    const EKString path = EKFile::GetAbsolutePath(baseDir, stored);
    if (!path.ContainsServerAddress() && !EKFile::IsExist(path))
    {
        EKFile::WriteLogInfo("EKWorkspaceSection: %s is missing; its %s entry is skipped", path.Cstr(), m_szEntry);
        return EKString();
    }
    return path;
}

} // namespace EKC
