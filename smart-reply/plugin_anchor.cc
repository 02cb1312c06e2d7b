// The plug-in is made of the static libraries of its parts; this file only anchors the target.
