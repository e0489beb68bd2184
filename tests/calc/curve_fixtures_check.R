# Repeats some of the fits of curve_fixtures.py with R's nls (Debian r-base-core 4.2), as a second independent check
# of the fixtures in StandardCurveFitTest.cpp. Not run by the build: Rscript tests/calc/curve_fixtures_check.R
# Expected: dec4 4PL none and 1/y, inc5 5PL none as in the fixtures (SSfpl: a = A, d = B, c = exp(xmid),
# b = 1/scal; the SSfpl line is the 4PL of the inc5 data, which the fixtures fit with the 5PL only).
x <- c(0,0,0.05,0.05,0.15,0.15,0.45,0.45,1.35,1.35,4.05,4.05)
y <- c(1.7815,1.8851,1.7176,1.7782,1.4999,1.5289,1.0823,1.1392,0.6305,0.6598,0.3188,0.3282)
f <- nls(y ~ d + (a - d)/(1 + (x/exp(lc))^exp(lb)), start=list(a=1.7,d=0.2,lc=log(0.5),lb=0), control=nls.control(tol=1e-7, maxiter=500))
p <- coef(f); print(signif(c(p["a"], p["d"], exp(p["lc"]), exp(p["lb"])), 6))
f2 <- nls(y ~ d + (a - d)/(1 + (x/exp(lc))^exp(lb)), start=list(a=1.7,d=0.2,lc=log(0.5),lb=0), weights=1/y, control=nls.control(tol=1e-7, maxiter=500))
p <- coef(f2); print(signif(c(p["a"], p["d"], exp(p["lc"]), exp(p["lb"])), 6))
x5 <- c(0.78,0.78,1.56,1.56,3.125,3.125,6.25,6.25,12.5,12.5,25,25,50,50,100,100)
y5 <- c(0.0902,0.0933,0.1110,0.1131,0.1712,0.1802,0.3442,0.3602,0.7189,0.7402,1.3036,1.3899,1.9381,2.0095,2.3639,2.5014)
s <- nls(y5 ~ SSfpl(log(x5), A, B, xmid, scal)); p <- coef(s)
print(signif(c(a=p[["A"]], d=p[["B"]], c=exp(p[["xmid"]]), b=1/p[["scal"]]), 6))
f5 <- nls(y5 ~ d + (a - d)/(1 + (x5/exp(lc))^exp(lb))^exp(lg), start=list(a=0.1,d=3,lc=log(15),lb=log(1.5),lg=0), control=nls.control(tol=1e-7, maxiter=1000))
p <- coef(f5); print(signif(c(p["a"], p["d"], exp(p["lc"]), exp(p["lb"]), exp(p["lg"])), 6))
