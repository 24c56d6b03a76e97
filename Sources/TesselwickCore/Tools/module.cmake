# The file-action catalogue builds on the conversion library's model, which
# never depends back on the core and takes in none of its engines.
target_link_libraries(tesselwick_core PUBLIC varnel_model)
