# Warnings and sanitizers for every target of the project. Qt and GoogleTest headers come in as system headers,
# so these flags judge the project's own code only.
add_compile_options(-Wall -Wextra -Werror -Wshadow -Wnon-virtual-dtor -Wsign-conversion -Wconversion -Wold-style-cast
                    -Wpedantic)
# TARN_SANITIZE=thread builds with the thread sanitizer instead (it cannot be combined with the address one).
if(TARN_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(TARN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
