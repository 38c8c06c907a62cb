# The two libraries are the two folders: everything under core/ is the Qt-free core, everything
# under gui/ the Qt shell over it. The core links no Qt, so a Qt header in one of its files does
# not compile; a new file goes into the folder of its layer and its domain.
file(GLOB_RECURSE KESTREL_CORE_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}
     ${CMAKE_CURRENT_LIST_DIR}/core/*.cpp ${CMAKE_CURRENT_LIST_DIR}/core/*.h)
file(GLOB_RECURSE KESTREL_SHELL_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}
     ${CMAKE_CURRENT_LIST_DIR}/gui/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gui/*.h)
