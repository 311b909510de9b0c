// The test program that declares every tile and overlay uniform the device sets (GLSL 1.20).
#pragma once

// Uniforms: "layerCount", "layerTexs"[8], "layerOpaque"[8], "terrainColor", "bUseColor", "fOpaque",
// "rasterColor", all feeding the output so the compiler keeps each one and both arrays whole
// (scaled by "keepWeight", 0 unless a test sets it). What the program shows is chosen by:
//   "showMode" 0: the texture colour of GL unit "showLayer", alpha from "showAlpha";
//   "showMode" 1: "layerOpaque"["showLayer"] as grey, alpha 1;
//   "showMode" 2: "testColor" with alpha "showAlpha";
//   "showMode" 3: "terrainColor" when "bUseColor" is set, else white, alpha "showAlpha".
const char* TableVertexShader();
const char* TableFragmentShader();
// A fragment stage that does not compile and one that compiles but calls an undefined function
// (a link failure).
const char* BrokenFragmentShader();
const char* UnlinkableFragmentShader();
