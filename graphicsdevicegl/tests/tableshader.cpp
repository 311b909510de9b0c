/*
 * Supplies the GLSL 1.20 sources of the test program as string literals, which live for the whole
 * run, so callers must not free them. The vertex and table fragment stages work as a pair: the
 * first fills texture coordinate sets 0 to 7, and the second samples layer unit i with set i. The
 * other two functions return fragment stages that fail on purpose, one at each build step.
 */
#include "tableshader.h"

// Relies on the fixed-function matrices and vertex arrays, so tests place geometry with
// glLoadIdentity and the like. Each unit's coordinates pass through that unit's own texture
// matrix, which makes a wrongly set matrix visible.
const char* TableVertexShader()
{
    return R"(#version 120
void main()
{
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_TextureMatrix[1] * gl_MultiTexCoord1;
    gl_TexCoord[2] = gl_TextureMatrix[2] * gl_MultiTexCoord2;
    gl_TexCoord[3] = gl_TextureMatrix[3] * gl_MultiTexCoord3;
    gl_TexCoord[4] = gl_TextureMatrix[4] * gl_MultiTexCoord4;
    gl_TexCoord[5] = gl_TextureMatrix[5] * gl_MultiTexCoord5;
    gl_TexCoord[6] = gl_TextureMatrix[6] * gl_MultiTexCoord6;
    gl_TexCoord[7] = gl_TextureMatrix[7] * gl_MultiTexCoord7;
}
)";
}

// The two helper functions pick a layer through constant indices, so no array is indexed by a
// runtime value; a unit outside 0 to 6 falls through to 7. The sum in keep reads every tile
// uniform, and because keepWeight is itself a uniform the compiler cannot drop that sum.
const char* TableFragmentShader()
{
    return R"(#version 120
uniform int layerCount;
uniform sampler2D layerTexs[8];
uniform float layerOpaque[8];
uniform vec4 terrainColor;
uniform bool bUseColor;
uniform float fOpaque;
uniform vec4 rasterColor;

uniform int showMode;
uniform int showLayer;
uniform float showAlpha;
uniform vec4 testColor;
uniform float keepWeight;

vec4 layerColour(int unit)
{
    if (unit == 0) return texture2D(layerTexs[0], gl_TexCoord[0].st);
    if (unit == 1) return texture2D(layerTexs[1], gl_TexCoord[1].st);
    if (unit == 2) return texture2D(layerTexs[2], gl_TexCoord[2].st);
    if (unit == 3) return texture2D(layerTexs[3], gl_TexCoord[3].st);
    if (unit == 4) return texture2D(layerTexs[4], gl_TexCoord[4].st);
    if (unit == 5) return texture2D(layerTexs[5], gl_TexCoord[5].st);
    if (unit == 6) return texture2D(layerTexs[6], gl_TexCoord[6].st);
    return texture2D(layerTexs[7], gl_TexCoord[7].st);
}

float layerOpacity(int unit)
{
    if (unit == 0) return layerOpaque[0];
    if (unit == 1) return layerOpaque[1];
    if (unit == 2) return layerOpaque[2];
    if (unit == 3) return layerOpaque[3];
    if (unit == 4) return layerOpaque[4];
    if (unit == 5) return layerOpaque[5];
    if (unit == 6) return layerOpaque[6];
    return layerOpaque[7];
}

void main()
{
    vec4 keep = terrainColor + rasterColor + vec4(float(layerCount) + fOpaque + (bUseColor ? 1.0 : 0.0));
    for (int i = 0; i < 8; ++i)
        keep += layerColour(i) + vec4(layerOpacity(i));

    vec4 shown;
    if (showMode == 0)
        shown = vec4(layerColour(showLayer).rgb, showAlpha);
    else if (showMode == 1)
        shown = vec4(vec3(layerOpacity(showLayer)), 1.0);
    else if (showMode == 2)
        shown = vec4(testColor.rgb, showAlpha);
    else
        shown = bUseColor ? vec4(terrainColor.rgb, showAlpha) : vec4(1.0, 1.0, 1.0, showAlpha);
    gl_FragColor = shown + keepWeight * keep;
}
)";
}

// Three scalars cannot fill a vec4, so the stage already fails at compile time and never reaches a
// link.
const char* BrokenFragmentShader()
{
    return R"(#version 120
void main()
{
    gl_FragColor = vec4(1.0, 0.0, 0.0) // no semicolon, wrong arity
}
)";
}

// The prototype alone satisfies the compiler; the lack of a body only shows when the program is
// linked.
const char* UnlinkableFragmentShader()
{
    return R"(#version 120
vec4 missingColour();
void main()
{
    gl_FragColor = missingColour();
}
)";
}
