# Benchmarks of the document database.
