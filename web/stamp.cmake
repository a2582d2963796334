# cmake -DIN=FILE -DOUT=FILE -DFILES=A;B;C -P stamp.cmake: writes IN to OUT with @VERSION@
# replaced by a digest of FILES, so that OUT changes whenever one of them does, and @DIGESTS@
# by each file's own SHA-256, by its name.
set(digests "")
set(by_name "")
foreach(file ${FILES})
    file(SHA256 ${file} digest)
    string(APPEND digests ${digest})
    get_filename_component(name ${file} NAME)
    string(APPEND by_name "\n    \"${name}\": \"${digest}\",")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${IN} text)
string(REPLACE "@VERSION@" ${version} text "${text}")
string(REPLACE "@DIGESTS@" "${by_name}\n" text "${text}")
file(WRITE ${OUT} "${text}")
