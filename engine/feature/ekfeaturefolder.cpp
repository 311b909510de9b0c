/*
 * Adds a list of children to a feature and carries numbering, visibility and copying through to
 * them. The folder's own part is done first, then the list is walked; a child folder does the same
 * through the virtual call, so a whole tree is covered depth first.
 */
#include "ekfeaturefolder.h"

#include "ekfeaturearray.h"

namespace EKC {

EKFeatureFolder::EKFeatureFolder() = default;

EKFeatureFolder::EKFeatureFolder(const EKFeatureFolder& other) : EKFeature(other), m_list(other.m_list)
{
}

EKFeatureFolder& EKFeatureFolder::operator=(const EKFeatureFolder& other)
{
    // The base operator calls AssignChildren, which copies the list; copying m_list here too would
    // clone the children twice.
    EKFeature::operator=(other);
    return *this;
}

EKFeatureFolder::~EKFeatureFolder() = default;

EKFeature* EKFeatureFolder::Clone() const
{
    return new EKFeatureFolder(*this);
}

void EKFeatureFolder::GenID(int64_t& counter)
{
    EKFeature::GenID(counter);
    for (EKFeatureList::POSITION pos = m_list.GetHeadPosition(); !m_list.IsEOF(pos);)
        m_list.GetNext(pos)->GenID(counter);
}

void EKFeatureFolder::SetVisible(bool visible)
{
    EKFeature::SetVisible(visible);
    for (EKFeatureList::POSITION pos = m_list.GetHeadPosition(); !m_list.IsEOF(pos);)
        m_list.GetNext(pos)->SetVisible(visible);
}

void EKFeatureFolder::GetFeatureArray(EKFeatureArray& out) const
{
    m_list.GetAllFeature(out, false);
}

void EKFeatureFolder::AssignChildren(const EKFeature& other)
{
    // A plain feature has no children to give; the folder keeps its own then.
    if (other.GetType() == TYPE_FOLDER)
        m_list = static_cast<const EKFeatureFolder&>(other).m_list;
}

} // namespace EKC
