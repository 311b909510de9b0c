/*
 * Holds a surface's colours, shininess, name and texture path, copies them and moves them to and
 * from an EKStream. Save and Load must keep the same field order, since the stream carries no
 * field names. The picture in memory is copied with the material but is not part of the stream.
 */
#include "ekmaterial.h"

#include "ekstream.h"

namespace EKC {

namespace {

void PutColour(EKStream& stream, const EKColor3& c)
{
    stream << c.r << c.g << c.b << c.a;
}

void GetColour(EKStream& stream, EKColor3& c)
{
    stream >> c.r >> c.g >> c.b >> c.a;
}

} // namespace

// The fixed-function defaults: grey ambient and diffuse light, no highlight, no glow.
EKMaterial::EKMaterial()
    : m_ambient(0.2f, 0.2f, 0.2f, 1.0f),
      m_diffuse(0.8f, 0.8f, 0.8f, 1.0f),
      m_specular(0.0f, 0.0f, 0.0f, 1.0f),
      m_emissive(0.0f, 0.0f, 0.0f, 1.0f)
{
}

EKMaterial::EKMaterial(const EKMaterial& other)
{
    *this = other;
}

EKMaterial& EKMaterial::operator=(const EKMaterial& other)
{
    if (this != &other)
    {
        m_strName = other.m_strName;
        m_ambient = other.m_ambient;
        m_diffuse = other.m_diffuse;
        m_specular = other.m_specular;
        m_emissive = other.m_emissive;
        m_fShininess = other.m_fShininess;
        m_strTexPath = other.m_strTexPath;
        // Each material owns its picture, so a copy gets its own EKBufferImageSource; copying from
        // a material without one drops the picture held here.
        m_pImageSource.reset(other.m_pImageSource ? new EKBufferImageSource(*other.m_pImageSource) : nullptr);
    }
    return *this;
}

bool EKMaterial::Save(EKStream& stream) const
{
    stream << m_strName;
    PutColour(stream, m_ambient);
    PutColour(stream, m_diffuse);
    PutColour(stream, m_specular);
    PutColour(stream, m_emissive);
    stream << m_fShininess << m_strTexPath;
    return !stream.IsFailed();
}

bool EKMaterial::Load(EKStream& stream)
{
    EKString name, texPath;
    EKColor3 ambient, diffuse, specular, emissive;
    float fShininess = 0.0f;
    stream >> name;
    GetColour(stream, ambient);
    GetColour(stream, diffuse);
    GetColour(stream, specular);
    GetColour(stream, emissive);
    stream >> fShininess >> texPath;
    // Failure is checked once, after the last read, which is why the values wait in locals until
    // here.
    if (stream.IsFailed())
        return false;
    m_strName = name;
    m_ambient = ambient;
    m_diffuse = diffuse;
    m_specular = specular;
    m_emissive = emissive;
    m_fShininess = fShininess;
    m_strTexPath = texPath;
    return true;
}

} // namespace EKC
