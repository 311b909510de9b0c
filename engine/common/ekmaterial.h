// EKMaterial: the colours, shininess and texture of a model's surface.
#pragma once

#include <memory>

#include "ekcolor3.h"
#include "ekimagesource.h"
#include "ekstring.h"

namespace EKC {

class EKStream;

// Ambient, diffuse, specular and emissive colours (four floats each), shininess, a name, a
// texture path and optionally a picture held in memory. Stream form: name, the four colours as
// f32 × 4 each, f32 shininess, texture path.
class EKMaterial
{
public:
    EKMaterial();
    EKMaterial(const EKMaterial& other);
    EKMaterial& operator=(const EKMaterial& other);

    const EKString& GetName() const { return m_strName; }
    void SetName(const EKString& name) { m_strName = name; }

    const EKColor3& GetAmbient() const { return m_ambient; }
    void SetAmbient(const EKColor3& colour) { m_ambient = colour; }
    void SetAmbient(float r, float g, float b, float a) { m_ambient.SetValue4f(r, g, b, a); }
    const EKColor3& GetDiffuse() const { return m_diffuse; }
    void SetDiffuse(const EKColor3& colour) { m_diffuse = colour; }
    void SetDiffuse(float r, float g, float b, float a) { m_diffuse.SetValue4f(r, g, b, a); }
    const EKColor3& GetSpecular() const { return m_specular; }
    void SetSpecular(const EKColor3& colour) { m_specular = colour; }
    void SetSpecular(float r, float g, float b, float a) { m_specular.SetValue4f(r, g, b, a); }
    const EKColor3& GetEmmissive() const { return m_emissive; }
    void SetEmmissive(const EKColor3& colour) { m_emissive = colour; }
    void SetEmmissive(float r, float g, float b, float a) { m_emissive.SetValue4f(r, g, b, a); }
    float GetShininess() const { return m_fShininess; }
    void SetShininess(float fShininess) { m_fShininess = fShininess; }

    const EKString& GetTexPath() const { return m_strTexPath; }
    void SetTexPath(const EKString& path) { m_strTexPath = path; }

    // The picture held in memory, or null.
    EKBufferImageSource* GetImageSourth() const { return m_pImageSource.get(); }
    // Takes the source over, deleting the one held before.
    void SetImageSourthDirectly(EKBufferImageSource* pSource) { m_pImageSource.reset(pSource); }

    bool Save(EKStream& stream) const;
    // Reads the stream form; on a short or damaged stream the material stays unchanged.
    bool Load(EKStream& stream);

    // Bytes a render element counts for owning a material.
    double CalcMemUsed() const { return 168.0; }

private:
    EKString m_strName;
    EKColor3 m_ambient;
    EKColor3 m_diffuse;
    EKColor3 m_specular;
    EKColor3 m_emissive;
    float m_fShininess = 0.0f;
    EKString m_strTexPath;
    std::unique_ptr<EKBufferImageSource> m_pImageSource;
};

} // namespace EKC
