// The bundle holds the add-on's code and the binding library, linked whole.
