# A worked example: pool every sample statistics file of a folder exactly,
# and show the files and their total as data frames.
#
#   Rscript pool_folder.R FOLDER     (without FOLDER: a folder of made-up files)
library(bimix)

folder <- commandArgs(trailingOnly = TRUE)[1]
if (is.na(folder)) {
  # Three sites that share only their summary statistics of two variables.
  folder <- file.path(tempdir(), "sites")
  dir.create(folder, showWarnings = FALSE)
  set.seed(1)
  for (site in c("north", "south", "west")) {
    data <- cbind(height = rnorm(40, 170, 7), weight = rnorm(40, 70, 10))
    x <- bimix_sample(colMeans(data), apply(data, 2, sd), cor(data), size = nrow(data))
    write_sample(x, file.path(folder, paste0(site, ".txt")), decimals = 12)
  }
}
files <- list.files(folder, full.names = TRUE)

# Each file, a row a variable.
each <- do.call(rbind, lapply(files, function(f) cbind(file = basename(f), as.data.frame(read_sample(f)))))
print(each)

# Their total, exactly, as a data frame a row a variable.
total <- pool_samples(files, decimals = 12)
print(as.data.frame(total))
cat(format(total))
