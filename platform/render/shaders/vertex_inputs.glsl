// What every vertex stage gets: the mesh attributes (bound at locations 0, 1 and 2) and the
// matrices of the camera and of the object.
in vec3 tw_Position;
in vec2 tw_TexCoord;
in vec4 tw_Color;
uniform mat4 tw_MatrixVP;
uniform mat4 tw_MatrixM;
