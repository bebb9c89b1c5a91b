# Configures the build folder of a preset (build/PRESET), with the arguments given. A folder
# configured by another generator, as an older checkout made with make, is made anew.
configure_preset() {
    local preset=$1 cache=build/$1/CMakeCache.txt
    shift
    if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
        rm -rf "build/$preset"
    fi
    cmake --preset "$preset" "$@" >/dev/null
}
