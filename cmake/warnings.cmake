# murml_warnings(target): the warnings every target of the project is built with.
function(murml_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion)
    if(MURML_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
