# cmake -DIN=FILE -DOUT=FILE -DFILES=A;B;C -P stamp.cmake: writes IN to OUT with @VERSION@
# replaced by a digest of FILES, so that OUT changes whenever one of them does.
set(digests "")
foreach(file ${FILES})
    file(SHA256 ${file} digest)
    string(APPEND digests ${digest})
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${IN} text)
string(REPLACE "@VERSION@" ${version} text "${text}")
file(WRITE ${OUT} "${text}")
