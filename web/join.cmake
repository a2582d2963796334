# cmake -DOUT=FILE -DPARTS=A;B;C -P join.cmake: writes the parts one after the other into OUT.
file(WRITE ${OUT} "")
foreach(part ${PARTS})
    file(READ ${part} text)
    file(APPEND ${OUT} "${text}\n")
endforeach()
