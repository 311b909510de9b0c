// EKGcmFile: the gcm model file, written and read for EKGeoModel.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKGeoModel;

// "GCM1", u32 version 1; placement {f64×3 geographic position; f64×3 projected position;
// f64×3 gcm offset; u8 coordinate info valid; i32 altitude mode; f64×3 offset in metres;
// f64×3 rotation in degrees; f64×3 scale; i32 align; u8 unitized}; f64×6 box (min, max);
// u32 n + materials in EKMaterial's stream form (texture paths relative to the file's folder
// when the texture lies below it, else absolute); u32 n + meshes {i32 op type; i32 vertex
// options; i32 front face; u8 use index; i32 material id; u32 single colour (RGBA); f64×16
// transform; u8 flag; u32 n + f32×3 vertices; u32 n + f32×3 normals; u32 n + f32×2 texture
// coordinates; u32 n + u32 colours; u32 n + u32 second colours; u8 index width (0, 2, 4) +
// u32 n + indices}. Little-endian; a string is u32 length + UTF-8 bytes.
class EKGcmFile
{
public:
    // Writes through a temporary file; false (old file kept) on failure.
    static bool Save(const EKGeoModel& model, const EKString& path);
    // Reads meshes and materials (relative texture paths made absolute against the file's
    // folder) and the placement: the coordinate fields only when the file marks them valid.
    // placementOnly stops after the placement. On failure the model holds no meshes.
    static bool Load(EKGeoModel& model, const EKString& path, bool placementOnly);
};

} // namespace EKC
