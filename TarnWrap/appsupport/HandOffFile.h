// The hand-off file: the live configuration that the application working with the network leaves for the other
// applications of the system, HOME + "/Tarn/" + "cmsave.tnc".
#pragma once

#include <QString>

// The file's path, or an empty text when HOME is not set: there is then no place for the file.
QString handOffPath();
