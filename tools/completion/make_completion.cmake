# Fills the completion's template with the words that completion_words printed.
# Run as: cmake -DWORDS=... -DTEMPLATE=... -DOUT=... -DVERSION=... -P make_completion.cmake
file(STRINGS "${WORDS}" words)
list(LENGTH words count)
if(NOT count EQUAL 106)
    message(FATAL_ERROR "${WORDS} holds ${count} names, not the 105 words and time")
endif()
list(JOIN words " " MURML_WORDS)
set(MURML_VERSION "${VERSION}")
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
