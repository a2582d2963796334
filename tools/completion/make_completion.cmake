# Fills a completion's template with the words that `murml --words` printed.
# Run as: cmake -DWORDS=... -DTEMPLATE=... -DOUT=... -DVERSION=... -P make_completion.cmake
file(STRINGS "${WORDS}" words)
list(LENGTH words count)
if(NOT count EQUAL 105)
    message(FATAL_ERROR "${WORDS} holds ${count} names, not the 105 recorded words")
endif()
list(JOIN words " " MURML_WORDS)
set(MURML_VERSION "${VERSION}")
configure_file("${TEMPLATE}" "${OUT}" @ONLY)
