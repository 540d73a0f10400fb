# A small script of the package's calls, their errors included, for
# R -d valgrind (see the README): run from the tree's top folder,
#   R -d "valgrind --leak-check=full" --vanilla -f r/tools/valgrind.R
# where the tree's examples are.
library(bimix)
a <- read_sample("examples/sample1.txt"); b <- read_sample("examples/sample2.txt")
t <- pool_pair(a, b); x <- format(t)
p <- pool_samples(c("examples/sample1.txt", "examples/sample2.txt"), decimals = 12, check = TRUE)
w <- pool_samples(list(a, b), statistics = "within")
e <- tryCatch(read_sample(charToRaw(" 1 2\r\n 0.5 1,5\r\n"), n = 2), bimix_error = function(e) e)
e2 <- tryCatch(read_sample("no-such-file.txt"), bimix_error = function(e) e)
e3 <- tryCatch(pool_samples(list(a, read_sample(charToRaw(" 1\r\n 1\r\n 1\r\n 5\r\n")))), bimix_error = function(e) e)
c1 <- chain_samples(c("examples/sample1.txt", "examples/sample2.txt", "examples/sample1.txt"))
f <- tempfile(); write_sample(t, f); unlink(f)
df <- as.data.frame(p); s <- summary(p)
g <- pool_groups(data.frame(n = c(12, 30), mean = c(10.5, 11.25), sd = c(2, 2.5)))
for (k in 1:50) invisible(tryCatch(read_sample(charToRaw("1 x"), n = 1), bimix_error = function(e) e))
rows <- data.frame(g = c("a", "a", "b", "b"), x = c(1, 2, 3, 5), y = c("1", "x", "3", "4"))
e4 <- tryCatch(summarize_data(rows, columns = c("x", "y")), bimix_error = function(e) e)
sm <- summarize_data(rows, by = "g", columns = "x")
gc()
cat("done\n")
