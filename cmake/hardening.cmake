# The Linux program is built as Debian builds its packages (dpkg-buildflags with
# hardening=+all): a guard on each stack frame that holds an array, checked string and
# memory calls where the compiler knows the sizes (which needs the optimiser), and the
# relocations resolved and made read-only before main. -Wdate-time keeps the build's
# date out of the program.
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
