// Both stages of every shader start with this, after the version and the keyword defines.
precision highp float;
precision highp int;
