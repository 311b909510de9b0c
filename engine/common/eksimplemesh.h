// EKSimpleMesh: one drawable mesh of a model, with its arrays and drawing settings.
#pragma once

#include <cstdint>
#include <memory>

#include "ekcolor3.h"
#include "ekmatrix4d.h"

namespace EKC {

// A mesh as models hold it: vertices (three floats each), optional normals (three floats),
// texture coordinates (two floats), colours and second colours (EKColor3::GetAsRGBA values),
// 16- or 32-bit indices, the primitive kind, vertex options, front face, index use, material,
// single colour, a 4 x 4 transform and a one-byte flag. The setters adopt new[] arrays (or
// copy them when asked); copies of a mesh are deep.
class EKSimpleMesh
{
public:
    // Primitive kinds.
    enum OpType {
        OP_POINTS = 1,
        OP_LINES = 2,
        OP_LINE_STRIP = 3,
        OP_TRIANGLES = 4,
        OP_TRIANGLE_STRIP = 5,
        OP_TRIANGLE_FAN = 6,
        OP_QUAD_STRIP = 8,
        OP_POLYGON = 10
    };
    // Bits of the vertex options.
    enum VertexOption {
        VO_NORMALS = 0x01,
        VO_TEXCOORDS = 0x02,
        VO_COLORS = 0x04,
        VO_SECOND_COLORS = 0x08,
        // Colours come from the material (set by the extruder and by model readers).
        VO_MATERIAL_COLORS = 0x80
    };

    EKSimpleMesh();
    EKSimpleMesh(const EKSimpleMesh& other);
    EKSimpleMesh& operator=(const EKSimpleMesh& other);
    ~EKSimpleMesh();

    int GetOpType() const { return m_nOpType; }
    void SetOpType(int type) { m_nOpType = type; }
    int GetVertexOptions() const { return m_nVertexOptions; }
    void SetVertexOptions(int options) { m_nVertexOptions = options; }
    int GetPolygonFrontFace() const { return m_nPolygonFrontFace; }
    void SetPolygonFrontFace(int mode) { m_nPolygonFrontFace = mode; }
    // Draw through the index array.
    bool IsUseIndex() const { return m_bUseIndex; }
    void SetUseIndex(int use) { m_bUseIndex = use != 0; }
    // Position of the mesh's material in its model's materials; -1 for none.
    int GetMaterialID() const { return m_nMaterialID; }
    void SetMaterialID(int id) { m_nMaterialID = id; }
    const EKColor3& GetSingleColor() const { return m_SingleColor; }
    void SetSingleColor(const EKColor3& color) { m_SingleColor = color; }
    const EKMatrix4d& GetMatrix() const { return m_Matrix; }
    void SetMatrix(const EKMatrix4d& matrix) { m_Matrix = matrix; }
    uint8_t GetFlag() const { return m_nFlag; }
    void SetFlag(uint8_t flag) { m_nFlag = flag; }

    // count is the number of vertices (three floats each).
    float* GetVertices() const { return m_pVertices.get(); }
    uint32_t GetVerticesCount() const { return m_nVertexCount; }
    void SetVertices(float* vertices, uint32_t count, bool copy = false);
    // count is the number of normals (three floats each).
    float* GetNormals() const { return m_pNormals.get(); }
    uint32_t GetNormalCount() const { return m_nNormalCount; }
    void SetNormals(float* normals, uint32_t count, bool copy = false);
    // count is the number of coordinate pairs.
    float* GetTexCoords() const { return m_pTexCoords.get(); }
    uint32_t GetTexCoordsCount() const { return m_nTexCoordCount; }
    void SetTexCoords(float* texCoords, uint32_t count, bool copy = false);
    uint32_t* GetColors() const { return m_pColors.get(); }
    uint32_t GetColorsCount() const { return m_nColorCount; }
    void SetColors(uint32_t* colors, uint32_t count, bool copy = false);
    uint32_t* GetSecondColors() const { return m_pSecondColors.get(); }
    uint32_t GetSecondColorsCount() const { return m_nSecondColorCount; }
    void SetSecondColors(uint32_t* colors, uint32_t count, bool copy = false);

    // One index array is held, 16- or 32-bit; setting one frees the other.
    uint16_t* GetIndexes16() const { return m_pIndexes16.get(); }
    uint32_t* GetIndexes32() const { return m_pIndexes32.get(); }
    bool IsIndex32() const { return m_pIndexes32 != nullptr; }
    uint32_t GetIndexsCount() const { return m_nIndexCount; }
    void SetIndexes(uint16_t* indexes, uint32_t count);
    void SetIndexes(uint32_t* indexes, uint32_t count);

    // Replaces the normals by area-weighted smooth vertex normals and sets VO_NORMALS; false
    // (nothing changed) for kinds other than triangles, strips and fans or without vertices.
    bool ComputerSmoothNormals();

private:
    int m_nOpType = OP_TRIANGLES;
    int m_nVertexOptions = 0;
    int m_nPolygonFrontFace = 1;
    bool m_bUseIndex = false;
    int m_nMaterialID = -1;
    EKColor3 m_SingleColor{1.0f, 1.0f, 1.0f, 1.0f};
    EKMatrix4d m_Matrix;
    uint8_t m_nFlag = 0;

    std::unique_ptr<float[]> m_pVertices;
    uint32_t m_nVertexCount = 0;
    std::unique_ptr<float[]> m_pNormals;
    uint32_t m_nNormalCount = 0;
    std::unique_ptr<float[]> m_pTexCoords;
    uint32_t m_nTexCoordCount = 0;
    std::unique_ptr<uint32_t[]> m_pColors;
    uint32_t m_nColorCount = 0;
    std::unique_ptr<uint32_t[]> m_pSecondColors;
    uint32_t m_nSecondColorCount = 0;
    std::unique_ptr<uint16_t[]> m_pIndexes16;
    std::unique_ptr<uint32_t[]> m_pIndexes32;
    uint32_t m_nIndexCount = 0;
};

} // namespace EKC
