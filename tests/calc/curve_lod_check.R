# The limit of detection of the LOD case in StandardCurveTest.cpp with R's nls (Debian r-base-core 4.2): the zero
# standard's mean plus three SD, read off the 4PL by uniroot. Not run by the build: Rscript tests/calc/curve_lod_check.R
x <- c(0,0,0.5,0.5,1,1,2.5,2.5,5,5,10,10,25,25,50,50)
y <- c(0.0520,0.0685,0.1362,0.1296,0.2356,0.2294,0.5511,0.5286,0.9845,0.9522,1.6080,1.5561,2.3606,2.2351,2.6254,2.5161)
f <- nls(y ~ d + (a - d)/(1 + (x/exp(lc))^exp(lb)), start=list(a=0.06,d=2.8,lc=log(8.6),lb=log(1.3)), control=nls.control(tol=1e-7, maxiter=1000))
p <- coef(f)
z <- y[x == 0]; top <- mean(z) + 3 * sd(z)
g <- function(t) p["d"] + (p["a"] - p["d"])/(1 + (t/exp(p["lc"]))^exp(p["lb"])) - top
r <- uniroot(g, c(1e-9, 50), tol=1e-14)
cat(sprintf("%.12g %.12g %.12g %.12g  top %.12g lod %.12g\n", p["a"], exp(p["lb"]), exp(p["lc"]), p["d"], top, r$root))
