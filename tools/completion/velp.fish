# fish completion for velp, from Murmelin: the names of files (recording files).
complete -c velp -n 'test (count (commandline -opc)) -eq 1' -l help -d 'a short usage'
complete -c velp -n 'test (count (commandline -opc)) -eq 1' -l version -d 'the version'
