# Libraries that only some features need (video, HEIC, text recognition, PDF) are not loaded when
# the program starts: each function the program may call from them is a small stub in the
# program, which opens the library on the first call (cmake/lazy/LazyResolve.h) and then jumps to
# the real function. The libraries stay ordinary dependencies of the package; they are just not
# mapped, relocated and initialised until a feature needs them.
#
#   vorquell_lazy_libraries(<name> <imported target> [OWN <symbol>...])
# makes the interface library <name>: the imported target's headers and flags, and stubs for its
# shared libraries in place of linking them. Link <name> where the imported target was linked.
# Only x86-64 has the stubs; elsewhere <name> links the libraries as before. OWN: functions of the
# libraries that the program defines itself (and exports, so that the libraries' own calls bind to
# them): they get no stub.
#
# The stubs are made at configure time from the functions each library exports (not its data:
# code that reads a library's variable directly fails to link, and must call a function instead).
set(VORQUELL_LAZY_DIR ${CMAKE_CURRENT_LIST_DIR}/lazy)
option(VORQUELL_LAZY_LIBRARIES "Load the libraries of some features on first use" ON)

function(vorquell_lazy_libraries name imported)
  cmake_parse_arguments(PARSE_ARGV 2 L "" "" "OWN")
  add_library(${name} INTERFACE)
  # The sanitizers' type checks read the libraries' type information, which is data: linked as before.
  if(NOT VORQUELL_LAZY_LIBRARIES OR VORQUELL_SANITIZE OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    target_link_libraries(${name} INTERFACE ${imported})
    return()
  endif()
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${imported} ${property})
    if(value)
      set_property(TARGET ${name} APPEND PROPERTY ${property} ${value})
    endif()
  endforeach()
  set(files)
  # An imported library of its own (Qt's modules), or a set of them (pkg-config's).
  get_target_property(type ${imported} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    get_target_property(location ${imported} IMPORTED_LOCATION)
    get_target_property(configurations ${imported} IMPORTED_CONFIGURATIONS)
    foreach(configuration IN LISTS configurations)
      if(NOT location)
        get_target_property(location ${imported} IMPORTED_LOCATION_${configuration})
      endif()
    endforeach()
    if(NOT location)
      message(FATAL_ERROR "${imported}: no library file found")
    endif()
    list(APPEND files ${location})
  endif()
  get_target_property(links ${imported} INTERFACE_LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(link MATCHES "^/.*\\.so(\\.[0-9]+)*$")
      list(APPEND files ${link})
    elseif(link)
      # Libraries it builds on (Qt's core modules, -pthread) are linked as they were.
      target_link_libraries(${name} INTERFACE ${link})
    endif()
  endforeach()
  foreach(file IN LISTS files)
    _vorquell_lazy_stubs(${file} stubs "${L_OWN}")
    target_link_libraries(${name} INTERFACE ${stubs})
  endforeach()
endfunction()

# One static library of stubs per shared library, shared by every user.
function(_vorquell_lazy_stubs file out own)
  get_filename_component(base ${file} NAME)
  string(REGEX REPLACE "^lib|\\.so.*$" "" id ${base})
  string(MAKE_C_IDENTIFIER ${id} id)
  set(target vq_lazy_${id})
  set(${out} ${target} PARENT_SCOPE)
  if(TARGET ${target})
    return()
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
  if(NOT headers MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "${file} has no SONAME")
  endif()
  set(soname ${CMAKE_MATCH_1})
  execute_process(COMMAND ${CMAKE_NM} -D --defined-only ${file} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(stubs "")
  set(names "")
  set(offsets "")
  set(index 0)
  set(offset 0)
  # Appending to a long string copies it each time: the text of 256 symbols collects in short
  # strings first.
  set(chunk_stubs "")
  set(chunk_names "")
  foreach(line IN LISTS symbols)
    # Functions only, in their default version (an old version ends in a single @).
    if(NOT line MATCHES "^[0-9a-f]+ T ([A-Za-z_][A-Za-z0-9_.$]*)(@@.*)?$")
      continue()
    endif()
    set(symbol ${CMAKE_MATCH_1})
    if(symbol IN_LIST own)
      continue()
    endif()
    string(APPEND chunk_stubs
      "    .p2align 4\n    .globl ${symbol}\n    .hidden ${symbol}\n    .type ${symbol}, @function\n${symbol}:\n"
      "    movq vq_lazy_slots_${id}+${index}*8(%rip), %r11\n    testq %r11, %r11\n    jz 1f\n    jmp *%r11\n"
      "1:  pushq $${index}\n    jmp .Lvq_lazy_enter\n    .size ${symbol}, .-${symbol}\n")
    string(APPEND chunk_names "    \"${symbol}\\0\"\n")
    string(APPEND offsets "${offset},")
    string(LENGTH "${symbol}" length)
    math(EXPR offset "${offset} + ${length} + 1")
    math(EXPR index "${index} + 1")
    math(EXPR remainder "${index} % 256")
    if(remainder EQUAL 0)
      string(APPEND stubs "${chunk_stubs}")
      string(APPEND names "${chunk_names}")
      set(chunk_stubs "")
      set(chunk_names "")
    endif()
  endforeach()
  string(APPEND stubs "${chunk_stubs}")
  string(APPEND names "${chunk_names}")
  if(index EQUAL 0)
    message(FATAL_ERROR "${file} exports no functions")
  endif()
  set(dir ${PROJECT_BINARY_DIR}/lazy)
  file(READ ${VORQUELL_LAZY_DIR}/stubs.S.in stub_template)
  file(READ ${VORQUELL_LAZY_DIR}/table.cpp.in table_template)
  file(CONFIGURE OUTPUT ${dir}/${id}.S CONTENT "${stub_template}" @ONLY)
  file(CONFIGURE OUTPUT ${dir}/${id}.cpp CONTENT "${table_template}" @ONLY)
  add_library(${target} STATIC ${dir}/${id}.S ${dir}/${id}.cpp)
  target_include_directories(${target} PRIVATE ${VORQUELL_LAZY_DIR})
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
